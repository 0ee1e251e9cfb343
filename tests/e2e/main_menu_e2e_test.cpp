// The built program in a pseudo-terminal: the title screen, the main menu,
// a refused selection, the exit question both ways, a break while typing,
// and runs with standard input or output redirected.

#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <regex>
#include <string>

#include "tests/e2e/screen_picture.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

// The menu follows the title's 4-second pause in real time.

TEST(MainMenuEndToEnd, TitleScreenThenMenuCellForCell) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(terminal.WaitForText(11, 26, "Written by Q.Zanth")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, TitlePicture()), "");
  EXPECT_FALSE(terminal.CursorVisible());

  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(Differences(terminal, MenuPicture()), "");
  // The selection entry waits at row 22, column 40 with an underline cursor.
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), 22);
  EXPECT_EQ(terminal.CursorColumn(), 40);
  EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST(MainMenuEndToEnd, RefusedSelectionAsksAgainBelow) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("abc\r");
  ASSERT_TRUE(terminal.WaitForText(23, 1, "Redo from start")) << terminal.ScreenText();
  terminal.Settle();
  Picture want = MenuPicture();
  want.Text(22, 40, "abc", 15, 0).Text(23, 1, "Redo from start", 15, 0);
  EXPECT_EQ(Differences(terminal, want), "");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.CursorColumn(), 1);
}

TEST(MainMenuEndToEnd, ExitQuestionAnsweredNoRedrawsTheMenu) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("5\r");
  ASSERT_TRUE(terminal.WaitForText(18, 32, "Are you sure? Y/N")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, ExitQuestionPicture()), "");
  EXPECT_FALSE(terminal.CursorVisible());

  terminal.Send("n");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CellAt(18, 32).glyph == U' '; })) << terminal.ScreenText();
  ASSERT_TRUE(WaitForMenu(terminal));
  EXPECT_EQ(Differences(terminal, MenuPicture()), "");
  EXPECT_EQ(terminal.CursorRow(), 22);
  EXPECT_EQ(terminal.CursorColumn(), 40);
}

TEST(MainMenuEndToEnd, ExitQuestionAnsweredYesClearsAndEnds) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("5\r");
  ASSERT_TRUE(terminal.WaitForText(18, 32, "Are you sure? Y/N")) << terminal.ScreenText();
  terminal.Send("y");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(Differences(terminal, Picture(), 24), "");
}

TEST(MainMenuEndToEnd, CtrlCWhileTypingBreaksAndWaitsForAKey) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("12");
  ASSERT_TRUE(terminal.WaitForText(22, 40, "12"));
  terminal.Send("\x03");
  ASSERT_TRUE(terminal.WaitForText(23, 1, "Hit any key to return to system")) << terminal.ScreenText();
  terminal.Settle();
  Picture want = MenuPicture();
  want.Text(22, 40, "12*Break*", 15, 0).Text(23, 1, "Hit any key to return to system", 15, 0);
  EXPECT_EQ(Differences(terminal, want), "");
  // The program waits for the key; only then does it end, with status 0.
  EXPECT_EQ(terminal.WaitForExit(600ms), std::nullopt) << "ended without the key";
}

TEST(MainMenuEndToEnd, KeyAfterBreakEndsWithStatusZero) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("7\x03");
  ASSERT_TRUE(terminal.WaitForText(23, 1, "Hit any key to return to system")) << terminal.ScreenText();
  terminal.Settle(400ms);
  terminal.Send("x");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(MainMenuEndToEnd, TerminateSignalWhileWaitingEndsWith128PlusSignal) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(), 128 + SIGTERM);
  // The terminal is given back: cursor visible again, keypad mode off.
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_NE(terminal.Output().rfind("\x1b[?1l"), std::string::npos);
}

TEST(MainMenuEndToEnd, SmallTerminalHoldsKeysUntilEnlarged) {
  RunOptions options = Korvan();
  options.rows = 20;
  options.columns = 70;
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForText(1, 1, "Korvan needs a terminal of at least 80 x 24")) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForRawMode());
  terminal.Send("5\r");
  terminal.Settle(5s, 8s);  // past the title's pause: the keys are still queued
  EXPECT_EQ(terminal.RowText(18).find("Are you sure"), std::string::npos);
  terminal.Resize(25, 80);
  ASSERT_TRUE(terminal.WaitForText(18, 32, "Are you sure? Y/N")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, ExitQuestionPicture()), "");
}

TEST(RedirectedEndToEnd, PipedKeysAndCapturedOutputGiveTheLastScreenAsText) {
  const PipedRun run = RunPiped("5\ry", Korvan());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.errors, "");
  // The exit question's Y cleared the screen: 25 empty lines.
  EXPECT_EQ(run.output, std::string(25, '\n'));
}

// The last screen is the run's output: one that cannot be written fails
// the run, told on standard error, as a command's output that cannot be
// written does. A report the run ended with still stands last.
TEST(RedirectedEndToEnd, ALastScreenThatCannotBeWrittenFailsTheRunAndSaysWhy) {
  const std::string kCannot = "korvan: cannot write the last screen on standard output: ";
  const struct {
    const char* name;
    const char* keys;
    const char* output;  // the shell's redirection of standard output
    std::string errors;  // a regular expression
  } cases[] = {
      {"closed", "5\ry", ">&-", kCannot + "Bad file descriptor\n"},
      {"full", "5\ry", ">/dev/full", kCannot + "No space left on device\n"},
      {"full, after a report", "4\r", ">/dev/full",
       kCannot + "No space left on device\n"
                 "korvan: File not found in line No line number in module KORVAN   at address [0-9A-F]{4}:[0-9A-F]{4}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = Korvan();
    options.binary = "/bin/sh";
    options.arguments = {"-c", std::string("exec \"$0\" ") + c.output, KORVAN_BINARY};
    const PipedRun run = RunPiped(c.keys, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(std::regex_match(run.errors, std::regex(c.errors))) << run.errors;
  }
}

TEST(RedirectedEndToEnd, TerminalKeysWithCapturedOutput) {
  RunOptions options = Korvan();
  options.captureOutput = true;
  PtyTerminal terminal(options);
  // Nothing is drawn while the program runs; the keys come from the terminal.
  ASSERT_TRUE(terminal.WaitForRawMode());
  terminal.Send("12\x03");
  EXPECT_EQ(terminal.WaitForExit(kMenuTimeout), 0);
  std::string want = HeaderDate() + std::string(22, ' ') + " Korvan Program v1.8\n";
  for (int i = 0; i < 80; ++i) want += "▒";
  want += "\n\n\n";
  const char* const labels[] = {"1. Make one Label", "2. Make a mailing list", "3. Print a mailing list",
                                "4. Print saved label", "5. Exit"};
  for (int item = 0; item < 5; ++item) {
    want += std::string(32, ' ') + labels[item] + "\n";
    if (item < 4) want += "\n";
  }
  want += std::string(8, '\n');  // rows 14 to 21
  want += std::string(19, ' ') + "Enter Selection --> 12*Break*\n";
  want += std::string(3, '\n');  // rows 23 to 25: no key wait without a screen
  EXPECT_EQ(terminal.CapturedOutput(), want);
}

TEST(RedirectedEndToEnd, PipedKeysWithTerminalScreen) {
  RunOptions options = Korvan();
  options.pipedInput = "5\ry";
  PtyTerminal terminal(options);
  EXPECT_EQ(terminal.WaitForExit(kMenuTimeout), 0);
  EXPECT_NE(terminal.Output().find("Are you sure? Y/N"), std::string::npos);
  EXPECT_EQ(Differences(terminal, Picture(), 24), "");
}

}  // namespace
}  // namespace korvan::testing
