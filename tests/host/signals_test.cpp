// The requests to end the program as the handlers record them.

#include "host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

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

}  // namespace
}  // namespace korvan
