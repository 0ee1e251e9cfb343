// The requests to end the program as the handlers record them.

#include "host/process/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace korvan {
namespace {

// The first request names the end: a second signal that comes while the
// program is already ending (a SIGHUP as the terminal closes after a
// SIGTERM) must not change the status it ends with. In a child, as the
// record of a request is for the whole process.
TEST(TerminationSignal, TheFirstOfTwoRequestsIsTheOneThatCounts) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        raise(SIGTERM);
        raise(SIGHUP);
        raise(SIGUSR1);
        std::_Exit(TerminationSignal());
      },
      ::testing::ExitedWithCode(SIGTERM), "");
}

// The second request may come late, once the program has put the actions
// it found back at its very end: it still must not end the program by its
// default action, under its own status.
TEST(TerminationSignal, ASecondRequestAfterTheActionsArePutBackChangesNothing) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        raise(SIGTERM);
        RestoreSignalHandlers();
        raise(SIGHUP);
        std::_Exit(TerminationSignal());
      },
      ::testing::ExitedWithCode(SIGTERM), "");
}

// Every signal whose default would end the process asks the program to end
// in order, as it asks the commands: the list written down here, not taken
// from the program's own table. Each in a child of its own.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, AsksTheProgramToEndWithItsNumber) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        raise(GetParam());
        std::_Exit(TerminationSignal() == GetParam() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                           SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX),
                         [](const auto& param) {
                           const char* name = sigabbrev_np(param.param);
                           return name != nullptr ? std::string(name) : "RT" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace korvan
