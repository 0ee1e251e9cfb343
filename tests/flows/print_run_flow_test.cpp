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
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(sentWhenEnded, kBoEk + kBoEk);
  EXPECT_EQ(fake.printer.abandoned, (std::vector<bool>{true}));
  // The notice route pauses after the job was ended.
  EXPECT_GE(fake.clock.slept, sleptWhenEnded + 4000);
  EXPECT_GE(sleptWhenEnded, sleptBefore);
}

TEST_F(PrintRunFlow, APrinterFailureAmongTheLabelsBeforeAFaultyFieldStopsThereAndNothingFollows) {
  PutFile("SHORT.LPI", kBoEkFile + kBoEkFile + "\"Cy\"\r\n");
  fake.printer.failAt = 30;
  keys.Type("3\rshort\r 5\ry");
  EXPECT_EQ(Run(), 0);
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
