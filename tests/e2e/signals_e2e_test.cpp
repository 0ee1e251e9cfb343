// Signals and window changes that reach the built program from outside, in a
// pseudo-terminal: termination and hang-up while a mailing list is typed, a
// stop and continue under a job-control shell, bursts of resizes while keys
// are typed, a window too small for the picture, and a failure no flow
// handles (memory running out mid-run).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/e2e/screen_picture.h"
#include "tests/e2e/terminal_modes.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

// The menu follows the title's 4-second pause in real time.

// The process's virtual memory size in bytes (VmSize), 0 when unknown.
rlim_t VirtualMemorySize(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  }
  return 0;
}

// Starts a mailing list "smith" and types two lines and part of a third.
void TypeTwoLinesAndAHalf(PtyTerminal& terminal) {
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("2\rsmith\r");
  ASSERT_TRUE(terminal.WaitForText(10, 1, "#1 ")) << terminal.ScreenText();
  terminal.Send("Ann Lee\r4 Elm Road\rOak");
  ASSERT_TRUE(terminal.WaitForText(12, 1, "#3 Oak")) << terminal.ScreenText();
}

constexpr const char kTwoLinesInTheFile[] = "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n";

struct EndCase {
  const char* name;
  int signal;
  bool hangUp;  // the terminal closed, rather than a signal sent with kill
  // A second request at once after the first, which must not change the end.
  int second = 0;
};

class EndBySignal : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndBySignal, KeepsEveryTypedLineAndGivesTheTerminalBack) {
  const EndCase& run = GetParam();
  TemporaryDirectory directory;
  RunOptions options = Korvan();
  options.directory = directory.path().string();
  PtyTerminal terminal(options);
  TypeTwoLinesAndAHalf(terminal);
  if (HasFatalFailure()) return;

  if (run.hangUp) {
    terminal.Hangup();
  } else {
    terminal.Signal(run.signal);
    if (run.second != 0) terminal.Signal(run.second);
  }
  EXPECT_EQ(terminal.WaitForExit(), 128 + run.signal);
  // Every line ended with Enter, and nothing of the line being typed.
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"), kTwoLinesInTheFile);
  if (run.hangUp) return;  // nothing is left to look at

  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_TRUE(terminal.CursorVisible());
  const std::string& sent = terminal.Output();
  EXPECT_TRUE(UndoneAtEnd(sent, kAlternateScreenOn, kAlternateScreenOff));
  EXPECT_TRUE(UndoneAtEnd(sent, kKeypadOn, kKeypadOff));
  EXPECT_TRUE(UndoneAtEnd(sent, kUnderlineCursor, kCursorShapeReset));
  EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // No key wait: the program ended without "Hit any key".
  EXPECT_EQ(sent.find("Hit any key"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WhileAMailingListIsTyped, EndBySignal,
                         ::testing::Values(EndCase{"Terminate", SIGTERM, false}, EndCase{"HangUpSignal", SIGHUP, false},
                                           EndCase{"TerminalClosed", SIGHUP, true},
                                           EndCase{"TerminateThenHangUp", SIGTERM, false, SIGHUP}),
                         [](const ::testing::TestParamInfo<EndCase>& one) { return std::string(one.param.name); });

// A job-control shell that runs the program; once it is stopped, wipes the
// screen, writes "stopped", reads a line in cooked mode and continues it.
const std::string kStopThenGoOn =
    "set -m\n"
    "\"$0\"\n"
    "printf '\\033[H\\033[2Jstopped\\n'\n"
    "read answer\n"
    "fg\n";

// A stop from the terminal's suspend key as a job-control shell delivers it:
// the program gives the terminal back before it stops, the shell reads a line
// in cooked mode and wipes the screen, `fg` continues the program, which
// takes the terminal again and draws the whole picture anew.
TEST(StopAndContinueEndToEnd, GivesTheTerminalBackWhileStoppedAndRedrawsAfter) {
  TemporaryDirectory directory;
  RunOptions options = Korvan(directory.path());
  options.shellScript = kStopThenGoOn;
  PtyTerminal terminal(options);
  TypeTwoLinesAndAHalf(terminal);
  if (HasFatalFailure()) return;

  terminal.SignalForeground(SIGTSTP);
  ASSERT_TRUE(terminal.WaitForText(1, 1, "stopped")) << terminal.ScreenText();
  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(UndoneAtEnd(terminal.Output(), kKeypadOn, kKeypadOff));
  EXPECT_TRUE(UndoneAtEnd(terminal.Output(), kUnderlineCursor, kCursorShapeReset));
  ASSERT_NE(terminal.Output().find(kCursorColourSet), std::string::npos);
  EXPECT_TRUE(UndoneAtEnd(terminal.Output(), kCursorColourSet, kCursorColourReset));
  const std::size_t stoppedAt = terminal.Output().size();
  // The line discipline echoes what is typed now: the terminal is cooked.
  terminal.Send("go on");
  ASSERT_TRUE(terminal.WaitForText(2, 1, "go on")) << terminal.ScreenText();

  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitForRawMode()) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForText(12, 1, "#3 Oak")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, MailingListPicture({"#1 Ann Lee", "#2 4 Elm Road", "#3 Oak"})), "");
  EXPECT_EQ(terminal.CursorRow(), 12);
  EXPECT_EQ(terminal.CursorColumn(), 7);
  EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_NE(terminal.Output().find(kCursorColourSet, stoppedAt), std::string::npos) << "the colour not taken again";

  // Typing goes on where it stopped.
  terminal.Send("dale, OH\r\r\rend\r");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"),
            std::string(kTwoLinesInTheFile) + "\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n");
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// A stop while the program waits for a printer command to finish its job:
// the program stops at once, the terminal given back, not when the job ends;
// the command, in a session of its own, goes on, and after `fg` the program
// waits for it again and comes back to the menu when it has ended.
TEST(StopAndContinueEndToEnd, AStopWhileAPrinterCommandRunsIsMadeAtOnce) {
  TemporaryDirectory directory;
  const std::string printed = (directory.path() / "out.prn").string();
  const std::string release = (directory.path() / "release").string();
  RunOptions options = Korvan(directory.path(), {{"KORVAN_LPT1", "|cat > '" + printed + "'; while [ ! -e '" + release +
                                                                      "' ]; do sleep 0.05; done"}});
  options.shellScript = kStopThenGoOn;
  PtyTerminal terminal(options);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("1\rAnn Lee\r\r\r\r\rYN1\r ");
  ASSERT_TRUE(terminal.WaitForText(22, 30, "Printing # 1 of  1")) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitUntil([&] { return std::filesystem::exists(printed) && ReadBytes(printed).size() == 19; }));

  terminal.SignalForeground(SIGTSTP);
  ASSERT_TRUE(terminal.WaitForText(1, 1, "stopped")) << "held until the job ends\n" << terminal.ScreenText();
  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_TRUE(terminal.CursorVisible());
  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitForRawMode()) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForText(22, 30, "Printing # 1 of  1")) << terminal.ScreenText();
  // Still waiting for the job, which ends now.
  WriteBytes(release, "");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(printed), "Ann Lee\r\n\r\n\r\n\r\n\r\n\r\n");
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// Every resize interrupts the key wait and redraws the picture; none of the
// keys typed between them may be lost or doubled.
TEST(ResizeEndToEnd, ABurstOfResizesWhileTypingLosesNoKey) {
  TemporaryDirectory directory;
  RunOptions options = Korvan();
  options.directory = directory.path().string();
  PtyTerminal terminal(options);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("2\rsmith\r");
  ASSERT_TRUE(terminal.WaitForText(10, 1, "#1 ")) << terminal.ScreenText();

  const std::string typed = "Pack my box with five dozen liquor jugs, 1234567.";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    terminal.Send(typed.substr(i, 1));
    if (i % 2 == 0) terminal.Resize(30, 100); else terminal.Resize(25, 80);
    terminal.WaitUntil([] { return false; }, 2ms);  // takes the output as it comes
  }
  terminal.Resize(25, 80);
  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitForText(11, 1, "#2 ")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, MailingListPicture({"#1 " + typed, "#2 "})), "");
  EXPECT_EQ(terminal.CursorRow(), 11);
  EXPECT_EQ(terminal.CursorColumn(), 4);
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"), "\"" + typed + "\"\r\n");
}

// Shrunk below 80 x 25 mid-run, the window shows the one-line notice, cut to
// its width; enlarged again, the whole picture as it was.
TEST(ResizeEndToEnd, ShrunkWindowShowsTheNoticeThenThePictureWhole) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("12");
  ASSERT_TRUE(terminal.WaitForText(22, 40, "12")) << terminal.ScreenText();

  terminal.Resize(20, 60);
  const std::string notice = "Korvan needs a terminal of at least 80 x 24; please enlarge this one.";
  ASSERT_TRUE(terminal.WaitForText(1, 1, notice.substr(0, 60))) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.ScreenText(), "Korvan needs a terminal of at least 80 x 24; please enlarge" + std::string(24, '\n'));
  EXPECT_FALSE(terminal.CursorVisible());

  terminal.Resize(25, 80);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  Picture want = MenuPicture();
  want.Text(22, 40, "12", 15, 0);
  EXPECT_EQ(Differences(terminal, want), "");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), 22);
  EXPECT_EQ(terminal.CursorColumn(), 42);
  EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

// A window shrunk to just above the cursor's row: the terminal moves its
// lines up to keep the cursor in view (as tmux and libvterm do), so its rows
// no longer hold what ncurses last drew there. The notice must stand alone
// all the same, with no piece of the picture beside it.
TEST(ResizeEndToEnd, ShrunkJustAboveTheCursorTheNoticeStandsOnAClearedWindow) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  ASSERT_EQ(terminal.CursorRow(), 22);
  terminal.Resize(21, 80);
  const std::string notice = "Korvan needs a terminal of at least 80 x 24; please enlarge this one.";
  ASSERT_TRUE(terminal.WaitForText(1, 1, notice)) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.ScreenText(), notice + std::string(24, '\n'));
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(1s), std::nullopt) << "keys were taken while the window was too small";
}

// Memory running out mid-run is no error the program's flows know: the
// terminal is given back before the report, and the status says it failed.
// The limit is put on the running program from outside, a little above what
// it already uses, and a mailing list whose one line is far larger than that
// is printed.
TEST(OutOfMemoryEndToEnd, GivesTheTerminalBackThenReportsAndFails) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves its memory at start and aborts rather than throwing";
#endif
  TemporaryDirectory directory;
  {
    std::ofstream list(directory.path() / "BIG.LPI", std::ios::binary);
    list << '"' << std::string(32 << 20, 'x') << "\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
  }
  RunOptions options = Korvan();
  options.directory = directory.path().string();
  options.environment["KORVAN_LPT1"] = (directory.path() / "printer.out").string();
  PtyTerminal terminal(options);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("3\r");
  ASSERT_TRUE(terminal.WaitForText(22, 1, "Enter filename but not the `.LPI' ")) << terminal.ScreenText();
  terminal.Send("big\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();

  const rlim_t used = VirtualMemorySize(terminal.Pid());
  ASSERT_GT(used, 0u);
  const struct rlimit limit = {used + (8u << 20), used + (8u << 20)};
  ASSERT_EQ(prlimit(terminal.Pid(), RLIMIT_AS, &limit, nullptr), 0) << std::strerror(errno);
  terminal.Send(" ");

  const std::optional<int> status = terminal.WaitForExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_EQ(ReadBytes(directory.path() / "printer.out"), "");
  const std::string& sent = terminal.Output();
  const std::size_t report = sent.find("korvan: internal failure: std::bad_alloc");
  ASSERT_NE(report, std::string::npos) << terminal.ScreenText();
  // Everything given back before the report was written.
  const std::string before = sent.substr(0, report);
  EXPECT_TRUE(UndoneAtEnd(before, kAlternateScreenOn, kAlternateScreenOff));
  EXPECT_TRUE(UndoneAtEnd(before, kKeypadOn, kKeypadOff));
  EXPECT_TRUE(UndoneAtEnd(before, "\x1b[?25l", "\x1b[?25h"));  // civis, cnorm
  ASSERT_NE(before.find(kCursorColourSet), std::string::npos);
  EXPECT_TRUE(UndoneAtEnd(before, kCursorColourSet, kCursorColourReset));
  EXPECT_EQ(ModeChanges(terminal), "");
}

}  // namespace
}  // namespace korvan::testing
