// The real program and its commands started in a directory that has been
// removed, as `mkdir gone && cd gone && rmdir ../gone && korvan ...` starts
// them: each tells what it could not do, and no file is made anywhere.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

class RemovedDirectoryEndToEnd : public ::testing::Test {
 protected:
  // Runs `korvan ARGUMENTS` from a shell in the removed directory "gone".
  PipedRun RunInGone(const std::string& arguments, const std::string& keys = "") {
    using namespace std::chrono_literals;
    RunOptions options;
    options.binary = "/bin/sh";
    options.arguments = {"-c", "mkdir gone && cd gone && rmdir ../gone && exec \"$0\" " + arguments, KORVAN_BINARY};
    options.directory = directory.path().string();
    // The title and three pauses of the notice route.
    return RunPiped(keys, options, 40s);
  }
  void TearDown() override {
    EXPECT_EQ(Names(), std::vector<std::string>{"a.csv"}) << "a file was made beside the removed directory";
    for (const char* name : {"/GONE.LPI", "/GONETWO.LPI", "/GONELBL.LP1"}) {
      EXPECT_FALSE(fs::exists(name)) << name << " was made in the root";
      fs::remove(name);
    }
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) names.push_back(entry.path().filename().string());
    return names;
  }

  TemporaryDirectory directory;
  const std::string csv = [this] {
    WriteBytes(directory.path() / "a.csv", "Ann Lee,4 Elm Road\n");
    return (directory.path() / "a.csv").string();
  }();
};

TEST_F(RemovedDirectoryEndToEnd, ImportIsRefusedWithPathNotFound) {
  const PipedRun run = RunInGone("import " + csv + " GONE");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.errors, "korvan: import: GONE.LPI: Path not found; nothing was changed\n");
}

// A removed directory holds no file: the list to read is a path not found,
// as the one to make is.
TEST_F(RemovedDirectoryEndToEnd, ExportAndPrintSayPathNotFound) {
  const PipedRun exported = RunInGone("export GONE");
  EXPECT_EQ(exported.exitStatus, 2);
  EXPECT_EQ(exported.errors, "korvan: export: GONE.LPI: Path not found\n");
  const PipedRun printed = RunInGone("print GONE");
  EXPECT_EQ(printed.exitStatus, 2);
  EXPECT_EQ(printed.errors, "korvan: print: the list GONE: Path not found (GONE.LPI: No such file or directory)\n");
  const PipedRun label = RunInGone("print --label GONELBL");
  EXPECT_EQ(label.exitStatus, 2);
  EXPECT_EQ(label.errors,
            "korvan: print: the saved label GONELBL: Path not found (GONELBL.LP1: No such file or directory)\n");
}

TEST_F(RemovedDirectoryEndToEnd, TheProgramTellsTheFilesItCouldNotMake) {
  // Choice 3 finds no list and puts its route in force; the list and the
  // label cannot be made. The print that found no list is told too.
  const PipedRun run = RunInGone("", "3\r2\rgonetwo\r1\rAnn\r\r\r\r\rYYgonelbl\r5\ry");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.errors,
            "korvan: printing a mailing list failed: File not found\n"
            "korvan: writing the list GONETWO failed: Path not found (GONETWO.LPI: No such file or directory)\n"
            "korvan: saving the label GONELBL failed: Path not found (GONELBL.LP1: No such file or directory)\n");
}

}  // namespace
}  // namespace korvan::testing
