// The program's directory removed under it: it goes on as in an empty
// folder where no file can be made, tells what was lost, and makes nothing
// anywhere else, not even in a directory made again under the same name.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

class RemovedDirectoryFlow : public FlowTest {
 protected:
  void SetUp() override {
    fs::remove(directory.path());
    fs::create_directory(directory.path());
  }
  void TearDown() override {
    EXPECT_TRUE(fs::is_empty(directory.path())) << "a file was made in the directory made again";
    for (const char* name : {"/SMITH.LPI", "/HOME.LP1", "/LIST.LPI"}) EXPECT_FALSE(fs::exists(name)) << name;
  }
};

TEST_F(RemovedDirectoryFlow, SavingALabelIsPathNotFound) {
  keys.Type("1\rAnn Lee\r\r\r\r\rYYhome\r");
  EXPECT_EQ(Run(), kExitFailed);
  bool reported = false;
  for (int row = 1; row <= 25; ++row) reported = reported || ShownRow(row).starts_with("Path not found in line ");
  EXPECT_TRUE(reported) << "no report of 76";
}

TEST_F(RemovedDirectoryFlow, ChoiceThreeListsNothingAndUnderARouteTheFilesLostAreTold) {
  // The listing finds nothing: the notice, then the route it installed
  // takes the list and the label that cannot be made.
  keys.Type("3\r").Then([&] {
    EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab");
  });
  keys.Type("2\rlist\r1\rAnn Lee\r\r\r\r\rYYhome\r5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(),
            "printing a mailing list failed: File not found\n"
            "writing the list LIST failed: Path not found (DIR/LIST.LPI: No such file or directory)\n"
            "saving the label HOME failed: Path not found (DIR/HOME.LP1: No such file or directory)\n");
}

TEST_F(RemovedDirectoryFlow, TheDirectoryLineShowsTheNameItHad) {
  keys.Type("4\r");
  EXPECT_EQ(Run(), kExitFailed);
  std::string shown = "C:";
  for (const auto& part : directory.path().relative_path()) shown += "\\" + part.string();
  EXPECT_EQ(ShownRow(4).substr(0, shown.size()), shown);
  EXPECT_EQ(ShownRow(6).substr(0, 14), "File not found");
}

}  // namespace
}  // namespace korvan::testing
