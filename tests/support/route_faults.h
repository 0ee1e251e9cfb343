#pragma once
// A fault met under each error route: the visit that installs the route, the
// checks of how the fault ends under it, and the next flow, which must open
// and write its file as if nothing had happened.
//
// With a route the fault ends at the menu (at once, or after the pause with
// the notice for 53 only), the file slot closed and no descriptor left open;
// a mailing list typed next is written whole. With none it ends with the
// report and exit status 1, and a next run in the same process writes its
// list whole.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/host_interfaces.h"
#include "console/run_time_error.h"
#include "tests/support/flow_fixture.h"

namespace korvan {
// Names in test output, where gtest would show the bytes.
void PrintTo(ErrorRoute route, std::ostream* out);
}  // namespace korvan

namespace korvan::testing {

std::string RouteName(ErrorRoute route);
std::string RouteParamName(const ::testing::TestParamInfo<ErrorRoute>& info);
inline const auto kEveryRoute = ::testing::Values(ErrorRoute::kNone, ErrorRoute::kBackToMenu, ErrorRoute::kBadFilenameNotice);

// Runs `body` in a forked child of this test, for what must not touch the
// test process itself (a lowered descriptor limit, a measure of its memory).
// The child's failed expectations are printed there; the result is true when
// it ended normally with none failed.
bool RunInChild(const std::function<void()>& body);

// The keys and the file of the mailing list the next flow types.
inline constexpr const char* kNextFlowKeys = "2\rnext\rA\rB\rC\rD\rE\rend\r";
inline constexpr const char* kNextFlowFile = "NEXT.LPI";
inline const std::string kNextFlowBytes = "\"A\"\r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n";

// Tests set `route` (from their parameter) before they script anything.
class RouteFaultTest : public FlowTest {
 protected:
  ErrorRoute Route() const { return route; }

  // Scripts the visit that installs the route: choice 4 failing to open a
  // name, or choice 3 failing to open a name. Puts the file its listing needs.
  void InstallRoute() { InstallRoute(Route()); }
  void InstallRoute(ErrorRoute which);

  // Scripts `flowKeys`, whose last key meets the fault that raises `number`
  // under the route `handledBy` (the flow's own route, where it installs
  // one). With a route: the checks at the menu, the next flow and the exit.
  // `devicesOpen` is the number of descriptors the printer holds then.
  void MeetFault(const std::string& flowKeys, int number, ErrorRoute handledBy, int devicesOpen = 0) {
    MarkFlowStart();
    keys.Type(flowKeys);
    AfterFault(number, handledBy, devicesOpen);
  }
  void MeetFault(const std::string& flowKeys, int number) { MeetFault(flowKeys, number, Route()); }
  // The two halves, for a test that scripts more between them.
  void MarkFlowStart();
  void AfterFault(int number, ErrorRoute handledBy, int devicesOpen = 0);

  // Runs the program on the fake host with these in place of its files and
  // printer, then checks how it ended: exit status 0 at the exit question
  // (1 after the report of a fault no route handles), every descriptor
  // closed, that report, the next flow's file.
  void RunAndCheck(FileSystem& fileSystem, PrinterDevice& printer);
  void RunAndCheck(FileSystem& fileSystem) { RunAndCheck(fileSystem, fake.printer); }
  void RunAndCheck() { RunAndCheck(files, fake.printer); }

  // Whether a picture shown since the fault's flow began had the notice.
  bool NoticeShownSinceMark() const;
  // The row holding the report of `number`, 0 when there is none.
  int ReportRow(int number) const;

  ErrorRoute route = ErrorRoute::kNone;
  int descriptorsAtStart = OpenDescriptors();
  // Runs as soon as the program has ended, before anything is checked.
  std::function<void()> afterRun;
  // The fault cuts short a print or a file's reading or writing, which the
  // end of the program must tell when a route handled it.
  bool untoldFault = true;
  ErrorRoute expectedRoute = ErrorRoute::kNone;
  int expectedNumber = 0;
  long long sleptAtMark = 0;
  std::size_t framesAtMark = 0;
  bool menuChecked = false;
  bool nextFlowChecked = false;
};

}  // namespace korvan::testing
