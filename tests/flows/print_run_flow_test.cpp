// Print runs in whole flows against the fake host, with a printer that makes
// one job a run as a command does: the copies of choice 1, the print of
// choice 4 and a whole list of choice 3 are each one job, ended before the
// menu comes back; a job that fails is 57 through the route in force; an
// error that abandons a run ends its job before the route runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/route_faults.h"

namespace korvan::testing {
namespace {

const std::string kAnnLee = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
const std::string kAnnLeeKeys = "1\rAnn Lee\r4 Elm Road\rOakdale, OH\r\r\rYN";
const std::string kBoEkFile = "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
const std::string kBoEk = "Bo Ek\r\n  PO Box 7\r\n\r\n\r\n\r\n\r\n";

class PrintRunFlow : public FlowTest {
 protected:
  void SetUp() override { fake.printer.oneJobPerRun = true; }
};

TEST_F(PrintRunFlow, EachPrintIsOneJobEndedBeforeTheMenuComesBack) {
  PutFile("HOME.LP1", kBoEkFile);
  PutFile("TWO.LPI", kBoEkFile + kBoEkFile);
  std::vector<std::size_t> jobsAtMenu;
  auto atMenu = [&] {
    EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab");
    jobsAtMenu.push_back(fake.printer.jobs.size());
  };
  keys.Type(kAnnLeeKeys + "3\r ").Then(atMenu);
  keys.Type("4\rhome\ry2\r ").Then(atMenu);
  keys.Type("3\rtwo\r ").Then(atMenu);
  // No copies, and an empty list: no job at all.
  PutFile("NONE.LPI", "");
  keys.Type(kAnnLeeKeys + "0\r ").Then(atMenu);
  keys.Type("3\rnone\r ").Then(atMenu);
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(jobsAtMenu, (std::vector<std::size_t>{1, 2, 3, 3, 3}));
  EXPECT_EQ(fake.printer.jobs, (std::vector<std::string>{kAnnLee + kAnnLee + kAnnLee, kBoEk + kBoEk, kBoEk + kBoEk}));
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(fake.printer.opens, 3);
}

TEST_F(PrintRunFlow, TheLastCopyCountIsShownWhileTheJobIsFinished) {
  std::string shownAtEnd;
  fake.printer.atEndRun = [&](bool) { shownAtEnd = ShownRow(22, 30, 19); };
  keys.Type(kAnnLeeKeys + "3\r 5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(shownAtEnd, "Printing # 3 of  3 ");
}

TEST_F(PrintRunFlow, ProgressIsShownAsEachCopyIsAdded) {
  keys.Type(kAnnLeeKeys + "500\r 5\ry");
  const int soonBefore = fake.display.soonPresents;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.display.soonPresents - soonBefore, 500);
  // 500 copies of 46 bytes fit in one write, made at the run's end.
  EXPECT_EQ(fake.printer.writes, 1);
}

// Before the program waits for the printer, the screen shows the copy being
// added: the picture of the last copy is never left held back by the rate
// limit while a write blocks.
TEST_F(PrintRunFlow, EveryWriteToThePrinterComesAfterThePictureOfTheCopyBeingAdded) {
  const std::size_t copyBytes = kAnnLee.size();
  std::vector<std::string> shownAtWrites;
  std::vector<std::string> copyOfWrites;
  fake.printer.atWrite = [&](std::size_t size) {
    shownAtWrites.push_back(ShownRow(22, 30, 25));
    // The copy that holds the write's last byte is the one being added.
    const std::size_t last = (fake.printer.bytes.size() + size + copyBytes - 1) / copyBytes;
    copyOfWrites.push_back("Printing # " + std::to_string(last) + " of  4000 ");
  };
  keys.Type(kAnnLeeKeys + "4000\r 5\ry");
  EXPECT_EQ(Run(), 0);
  // 160,000 bytes: two whole writes while the copies are added, the rest at
  // the run's end.
  ASSERT_EQ(shownAtWrites.size(), 3u);
  EXPECT_EQ(shownAtWrites, copyOfWrites);
  EXPECT_EQ(fake.display.heldPresents, 2) << "the last write follows a full showing of the last copy";
}

// The copies go out in writes of many at once, so the error of the one that
// fails is raised while a later copy is being added, or at the run's end: the
// picture left shows the copy the failing byte was in, as if printing had
// stopped there.
struct FailingCopy {
  const char* name;
  int copies;
  int failingCopy;
};
void PrintTo(const FailingCopy& c, std::ostream* out) { *out << c.name; }

class FailingCopyFlow : public PrintRunFlow, public ::testing::WithParamInterface<FailingCopy> {};

TEST_P(FailingCopyFlow, TheReportStandsUnderTheProgressOfTheCopyThatFailed) {
  const FailingCopy& c = GetParam();
  fake.printer.failAt = static_cast<long long>(kAnnLee.size()) * (c.failingCopy - 1) + 10;
  keys.Type(kAnnLeeKeys + std::to_string(c.copies) + "\r ");
  EXPECT_EQ(Run(), kExitFailed);
  // The report's line, and the progress on the line above it.
  int report = 0;
  for (int row = 2; row <= kRows && report == 0; ++row)
    if (ShownRow(row).rfind("Out of paper in line", 0) == 0) report = row;
  ASSERT_NE(report, 0) << "no report on the screen";
  const std::string progress = "Printing # " + std::to_string(c.failingCopy) + " of  " + std::to_string(c.copies) + " ";
  EXPECT_EQ(ShownRow(report - 1, 10, 60), std::string(20, ' ') + progress + std::string(40 - progress.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(Copies, FailingCopyFlow,
                         ::testing::Values(
                             // One write, at the run's end, after the last copy was shown.
                             FailingCopy{"InTheOnlyWriteAtTheRunsEnd", 1000, 3},
                             // Raised by copy 1639, whose bytes fill the first write.
                             FailingCopy{"InAWriteMadeWhileALaterCopyIsAdded", 3000, 10},
                             FailingCopy{"InTheCopyBeingAdded", 3000, 1639},
                             FailingCopy{"InTheLastCopy", 2, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrintRunFlow, AFaultyFieldEndsTheJobWithTheLabelsBeforeItSentAndTheRouteAfter) {
  // Two whole labels, then one that ends early: 62 after both are printed.
  PutFile("SHORT.LPI", kBoEkFile + kBoEkFile + "\"Cy\"\r\n\"Dale\"\r\n");
  std::string sentWhenEnded;
  long long sleptWhenEnded = -1;
  fake.printer.atEndRun = [&](bool) {
    sentWhenEnded = fake.printer.bytes;
    sleptWhenEnded = fake.clock.slept;
  };
  keys.Type("3\rshort\r ");
  const long long sleptBefore = fake.clock.slept;
  keys.Then([&] { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); }).Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "printing the list SHORT stopped at label 3: Input past end of file\n");
  EXPECT_EQ(sentWhenEnded, kBoEk + kBoEk);
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{true}));
  // The notice route pauses after the job was ended.
  EXPECT_GE(fake.clock.slept, sleptWhenEnded + 4000);
  EXPECT_GE(sleptWhenEnded, sleptBefore);
}

TEST_F(PrintRunFlow, AListWhoseFirstLabelEndsEarlyOpensNoPrinter) {
  // Its lines are plain ones: the printer is opened for a label read whole.
  PutFile("SHORT.LPI", "\"Cy\"\r\n\"Dale\"\r\n");
  keys.Type("3\rshort\r 5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(fake.printer.opens, 0);
  EXPECT_TRUE(fake.printer.jobs.empty());
}

TEST_F(PrintRunFlow, APrinterFailureAmongTheLabelsBeforeAFaultyFieldStopsThereAndNothingFollows) {
  PutFile("SHORT.LPI", kBoEkFile + kBoEkFile + "\"Cy\"\r\n");
  fake.printer.failAt = 30;
  keys.Type("3\rshort\r 5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  // The failing byte is in the second label; the broken third leaves the
  // number of labels unknown.
  EXPECT_EQ(Untold(), "printing the list SHORT stopped at label 2: Out of paper\n");
  EXPECT_EQ(fake.printer.bytes, (kBoEk + kBoEk).substr(0, 30));
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{true}));
}

// ---- A job that fails, through every route ------------------------------

class FailedJobFlow : public RouteFaultTest, public ::testing::WithParamInterface<ErrorRoute> {
 protected:
  void SetUp() override {
    route = GetParam();
    fake.printer.oneJobPerRun = true;
    fake.printer.jobFailure = PrinterFailure::kIoError;
  }
};

TEST_P(FailedJobFlow, CopiesGive57AtTheRunsEndWithEveryCopySent) {
  InstallRoute();
  MeetFault(kAnnLeeKeys + "2\r ", kDeviceIoError);
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, kAnnLee + kAnnLee);
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{false})) << "the job was ended once";
}

TEST_P(FailedJobFlow, AListGives57ThroughItsOwnRoute) {
  InstallRoute();
  PutFile("TWO.LPI", kBoEkFile + kBoEkFile);
  MeetFault("3\rtwo\r ", kDeviceIoError, ErrorRoute::kBadFilenameNotice);
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, kBoEk + kBoEk);
}

TEST_P(FailedJobFlow, AnAbandonedRunEndsItsJobBeforeTheRoute) {
  InstallRoute();
  fake.printer.jobFailure = PrinterFailure::kNone;
  fake.printer.failAt = 100;
  bool menuShownAtEnd = true;
  fake.printer.atEndRun = [&](bool) { menuShownAtEnd = ShownRow(5, 33, 15) == "1. Make one Lab"; };
  MeetFault(kAnnLeeKeys + "3\r ", kOutOfPaper);
  RunAndCheck();
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{true}));
  EXPECT_FALSE(menuShownAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Routes, FailedJobFlow, kEveryRoute, RouteParamName);

}  // namespace
}  // namespace korvan::testing
