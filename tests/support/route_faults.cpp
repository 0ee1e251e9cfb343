#include "tests/support/route_faults.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <numeric>

#include "app/screen_loop.h"

namespace korvan {
void PrintTo(ErrorRoute route, std::ostream* out) { *out << testing::RouteName(route); }
}  // namespace korvan

namespace korvan::testing {
namespace {

const std::string kRouteLabel = "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n";

std::string ScreenDump(const TextScreen& screen) {
  std::string dump;
  for (const std::string& row : ScreenRows(screen)) dump += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
  return dump;
}

}  // namespace

std::string RouteName(ErrorRoute route) {
  switch (route) {
    case ErrorRoute::kNone: return "NoRoute";
    case ErrorRoute::kBackToMenu: return "BackToMenuRoute";
    case ErrorRoute::kBadFilenameNotice: return "BadFilenameNotice";
  }
  return "?";
}

std::string RouteParamName(const ::testing::TestParamInfo<ErrorRoute>& info) { return RouteName(info.param); }

bool RunInChild(const std::function<void()>& body) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (child == 0) {
    body();
    // The scripts' checks ran here, or never: the parent cannot tell.
    ReportEveryUnrunCheck();
    std::fflush(stdout);
    // No destructors, no test teardown: the parent owns those.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  DropEveryUnrunCheck();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RouteFaultTest::InstallRoute(ErrorRoute which) {
  switch (which) {
    case ErrorRoute::kNone: return;
    case ErrorRoute::kBackToMenu:
      if (!FileExists("ROUTE.LP1")) PutFile("ROUTE.LP1", kRouteLabel);
      keys.Type("4\rnosuch\r");
      break;
    case ErrorRoute::kBadFilenameNotice:
      if (!FileExists("ROUTE.LPI")) PutFile("ROUTE.LPI", "");
      keys.Type("3\rnosuch\r");
      break;
  }
  keys.Then([this] { ASSERT_EQ(ShownRow(5, 33, 15), "1. Make one Lab") << "the route's visit did not end at the menu"; });
}

void RouteFaultTest::MarkFlowStart() {
  keys.Then([this] {
    sleptAtMark = fake.clock.slept;
    framesAtMark = fake.display.frames.size();
  });
}

void RouteFaultTest::AfterFault(int number, ErrorRoute handledBy, int devicesOpen) {
  expectedNumber = number;
  expectedRoute = handledBy;
  if (handledBy == ErrorRoute::kNone) return;
  keys.Then([this, number, handledBy, devicesOpen] {
    menuChecked = true;
    EXPECT_EQ(ShownRow(1, 33, 20), " Korvan Program v1.8") << ScreenDump(Shown());
    EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab") << ScreenDump(Shown());
    EXPECT_EQ(Shown().RegionTop(), 1);
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart + devicesOpen) << "the file slot was left open";
    if (handledBy == ErrorRoute::kBackToMenu) {
      EXPECT_EQ(fake.clock.slept, sleptAtMark) << "the menu did not follow at once";
    } else {
      EXPECT_GE(fake.clock.slept, sleptAtMark + 4000) << "no pause";
      EXPECT_EQ(NoticeShownSinceMark(), number == kFileNotFound);
    }
  });
  keys.Type(kNextFlowKeys).Then([this] {
    nextFlowChecked = true;
    EXPECT_EQ(FileBytes(kNextFlowFile), kNextFlowBytes);
  });
  keys.Type("5\ry");
}

void RouteFaultTest::RunAndCheck(FileSystem& fileSystem, PrinterDevice& printer) {
  Host host{fake.display, fake.keys, fake.clock, fileSystem, printer, true};
  // A FatalReport ends the run as a failure. A route brings it back to the
  // menu without a word of what was lost, so the end tells it, and the run
  // is a failure all the same; the route's own visit, a name not found, is
  // one of those.
  ended = {};
  const int status = RunProgram(host, ended);
  if (afterRun) afterRun();
  if (expectedRoute == ErrorRoute::kNone) {
    EXPECT_EQ(status, kExitFailed);
  } else {
    const std::string told = std::accumulate(ended.untoldFailures.begin(), ended.untoldFailures.end(), std::string(),
                                             [](std::string all, const std::string& line) { return all + line + "\n"; });
    EXPECT_EQ(status, told.empty() ? kExitDone : kExitFailed);
    if (untoldFault) {
      ASSERT_FALSE(ended.untoldFailures.empty()) << "the fault was not told at the end";
      EXPECT_NE(ended.untoldFailures.back().find(": " + std::string(ErrorMessage(expectedNumber))), std::string::npos)
          << told;
    }
  }
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
  if (expectedRoute != ErrorRoute::kNone) {
    EXPECT_TRUE(menuChecked) << "the fault did not lead back to the menu";
    EXPECT_TRUE(nextFlowChecked) << "the next flow did not run";
    return;
  }
  EXPECT_NE(ReportRow(expectedNumber), 0) << "no report of " << expectedNumber << "\n" << ScreenDump(Shown());
  // The run has ended; the next one in this process writes its list whole.
  keys.script.clear();
  keys.checks.clear();
  keys.Type(kNextFlowKeys).Type("5\ry");
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_EQ(FileBytes(kNextFlowFile), kNextFlowBytes);
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
}

bool RouteFaultTest::NoticeShownSinceMark() const {
  const auto& frames = fake.display.frames;
  if (frames.size() >= 2000) ADD_FAILURE() << "too many pictures kept to look for the notice";
  for (std::size_t i = framesAtMark; i < frames.size(); ++i)
    if (RowText(frames[i], 22, 34, 14) == " Bad filename " && RowHasAttribute(frames[i], 22, 34, 47, Colours(31, 4)))
      return true;
  return false;
}

int RouteFaultTest::ReportRow(int number) const {
  const std::string report = std::string(ErrorMessage(number)) + " in line No line number in module KORVAN   at address ";
  // The place, 9 characters, runs on to the next row after a long message.
  const int rows = static_cast<int>(report.size() + 9 + 79) / 80;
  for (int row = 1; row + rows + 1 <= 25; ++row)
    if (ShownRow(row).rfind(report, 0) == 0 && ShownRow(row + rows + 1).rfind("Hit any key to return to system", 0) == 0)
      return row;
  return 0;
}

}  // namespace korvan::testing
