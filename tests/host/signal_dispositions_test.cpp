// The one owner of signal actions: what it keeps and puts back, a refusal
// told, and the program's and the commands' handlers, which go through it,
// leaving the process as they found it.

#include "host/process/signal_dispositions.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "host/process/command_signals.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

void Handler(int) {}
void OtherHandler(int) {}

// The handler now on `signal`.
void (*ActionOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(SignalDispositionsTest, PutsBackWhatItFoundBeforeItsFirstChange) {
  signal(SIGUSR1, Handler);
  signal(SIGUSR2, SIG_IGN);
  {
    SignalDispositions owner;
    EXPECT_EQ(owner.Found(SIGUSR1), nullptr);
    ASSERT_TRUE(owner.Set(SIGUSR1, OtherHandler));
    ASSERT_TRUE(owner.Set(SIGUSR1, SIG_DFL));  // a second change keeps the first found
    ASSERT_TRUE(owner.Set(SIGUSR2, OtherHandler, SA_RESETHAND, true));
    EXPECT_EQ(ActionOf(SIGUSR1), SIG_DFL);
    struct sigaction usr2 {};
    sigaction(SIGUSR2, nullptr, &usr2);
    EXPECT_EQ(usr2.sa_handler, OtherHandler);
    EXPECT_NE(usr2.sa_flags & SA_RESETHAND, 0);
    EXPECT_EQ(sigismember(&usr2.sa_mask, SIGTERM), 1) << "every signal held back while it runs";
    ASSERT_NE(owner.Found(SIGUSR1), nullptr);
    EXPECT_EQ(owner.Found(SIGUSR1)->sa_handler, Handler);
    owner.Restore();
    EXPECT_EQ(ActionOf(SIGUSR1), Handler);
    EXPECT_EQ(ActionOf(SIGUSR2), SIG_IGN);
    // Changed again after a restore, it keeps what is there now.
    ASSERT_TRUE(owner.Set(SIGUSR2, OtherHandler));
  }
  EXPECT_EQ(ActionOf(SIGUSR2), SIG_IGN) << "not put back as the owner went";
  signal(SIGUSR1, SIG_DFL);
  signal(SIGUSR2, SIG_DFL);
}

TEST(SignalDispositionsTest, ARefusedChangeIsToldAndNotKept) {
  SignalDispositions owner;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(owner.Set(SIGKILL, Handler));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvan: the action of signal 9 (Killed) could not be set: Invalid argument\n");
  EXPECT_EQ(owner.Found(SIGKILL), nullptr);
}

// The program's handlers, installed and taken off, leave every action as
// found: an ignored SIGHUP (nohup), a handler of the parent's on SIGTERM.
// A command without the screen leaves the stop and the continue alone. In
// a child, as the handlers are the process's.
TEST(SignalDispositionsTest, TheHandlersOfTheProgramAndTheCommandsLeaveTheProcessAsFound) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        signal(SIGTERM, Handler);
        signal(SIGTSTP, OtherHandler);
        // Every action as found, a sanitizer's crash handlers among them.
        void (*found[NSIG])(int) = {};
        for (int signal = 1; signal < NSIG; ++signal) found[signal] = ActionOf(signal);
        InstallSignalHandlers(Interrupt::kEndsTheProgram);
        if (ActionOf(SIGTSTP) != OtherHandler || ActionOf(SIGCONT) != found[SIGCONT]) std::_Exit(1);
        if (ActionOf(SIGTERM) == Handler || ActionOf(SIGPIPE) != SIG_IGN) std::_Exit(2);
        RestoreSignalHandlers();
        InstallSignalHandlers(Interrupt::kIsABreak);
        if (ActionOf(SIGTSTP) == OtherHandler || ActionOf(SIGWINCH) == SIG_DFL) std::_Exit(3);
        RestoreSignalHandlers();
        {
          RemovedOnSignal removal("/nonexistent/file");
          if (ActionOf(SIGTERM) == Handler || ActionOf(SIGHUP) != SIG_IGN) std::_Exit(4);
        }
        for (int signal = 1; signal < NSIG; ++signal) {
          if (ActionOf(signal) != found[signal]) std::_Exit(5);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvan
