// The label stocks through the built program: a FIFO among the user's
// gLabels templates holds neither `korvan stocks` nor a print on a
// catalogue's stock; a catalogue's sheet whose labels pass the paper a
// little is printed and told once, status 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/glabels_catalogue.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory, which serves as the program's HOME and holds both
// the address list and the user's template folder, so what one test puts there cannot reach
// another.
class StocksEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp here and keeps the test body from running, so no test sees
    // `templates` unset.
    if (InstalledCatalogue().Source().empty()) GTEST_SKIP() << "glabels-data is not installed";
    templates = directory.path() / ".config/libglabels/templates";
    fs::create_directories(templates);
    WriteBytes(directory.path() / "a.csv", "Ann Lee,4 Elm Road,Oakdale OH 44120\n");
  }
  RunOptions KorvanWith(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {}) const {
    RunOptions options = Korvan(directory.path(), std::move(environment));  // HOME is the directory
    options.arguments = std::move(arguments);
    return options;
  }
  TemporaryDirectory directory;
  fs::path templates;
};

TEST_F(StocksEndToEnd, AFifoAmongTheUsersTemplatesIsToldAndHoldsNothingUp) {
  const int none = MakeNonFile(NonFile::kFifo, templates / "x.template");
  EXPECT_EQ(none, -1);
  const std::string told = "korvan: stocks: " + (templates / "x.template").string() + ": not a regular file, skipped\n";
  // The stock is asked for in lower case and found below as "Avery L7160", so this also needs a
  // match that ignores case.
  const PipedRun stocks = RunPiped("", KorvanWith({"stocks", "l7160"}), 20s);
  // An empty status means the run did not end within the 20 seconds; the ASSERT stops the test
  // before the next line dereferences it.
  ASSERT_TRUE(stocks.exitStatus) << "korvan stocks waited on the FIFO";
  EXPECT_EQ(*stocks.exitStatus, 0);
  EXPECT_EQ(stocks.errors, told);
  EXPECT_NE(stocks.output.find("  Avery L7160 "), std::string::npos) << stocks.output;
  // The relative names a.csv and labels.pdf must resolve in the temporary directory, where the PDF
  // is looked for afterwards. Error output is shown here only if the status is wrong.
  const PipedRun print = RunPiped(
      "", KorvanWith({"print", "--from", "a.csv"}, {{"KORVAN_LPT1", "pdf:labels.pdf"}, {"KORVAN_LABELS", "avery l7160"}}), 20s);
  ASSERT_TRUE(print.exitStatus) << "the print waited on the FIFO";
  EXPECT_EQ(*print.exitStatus, 0) << print.errors;
  EXPECT_TRUE(fs::exists(directory.path() / "labels.pdf"));
}

TEST_F(StocksEndToEnd, ASheetWhoseLabelsPassThePaperIsPrintedAndToldOnce) {
  const PipedRun print = RunPiped(
      "", KorvanWith({"print", "--from", "a.csv"}, {{"KORVAN_LPT1", "pdf:labels.pdf"}, {"KORVAN_LABELS", "jac 10542"}}), 20s);
  ASSERT_TRUE(print.exitStatus);
  EXPECT_EQ(*print.exitStatus, 0);
  // Comparing the whole error output is what proves "once": a repeated notice, or any other
  // message, would fail. No FIFO is made in this test, so no line about a skipped template is
  // expected.
  EXPECT_EQ(print.errors,
            "korvan: KORVAN_LABELS=jac 10542: its labels pass the paper's bottom edge by up to 1.3 mm; the text is set "
            "on the part of each label on the paper\n");
  EXPECT_TRUE(fs::exists(directory.path() / "labels.pdf"));
}

}  // namespace
}  // namespace korvan::testing
