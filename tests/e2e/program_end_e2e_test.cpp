// How a run of the built program ends, as a user and a script see it: the
// exit status, the FatalReport written again on standard error once the
// terminal is given back (with the printer hint where the printer failed), a
// terminal kind that cannot be used, and the cursor's colour, taken from its
// cell and given back on every end.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "tests/e2e/terminal_modes.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

const std::string kReportEnd = " in line No line number in module KORVAN   at address [0-9A-F]{4}:[0-9A-F]{4}";
const std::string kPrinterForms =
    " chooses it: a printer device, a file, \\|command, pdf:FILE or pdf\\|command \\(see korvan\\(1\\)\\)";

// The text the program wrote once it had left the alternate screen, the
// control sequences that go on giving the terminal back left out.
std::string AfterTheScreen(const std::string& output) {
  const std::size_t left = output.rfind(kAlternateScreenOff);
  if (left == std::string::npos) return "(the alternate screen was never left)";
  static const std::regex kControlSequence("\x1b(\\[[0-9;?]*[ -/]*[@-~]|[=>])");
  std::string text = std::regex_replace(output.substr(left), kControlSequence, "");
  // ncurses ends its last update with a carriage return.
  while (!text.empty() && text.front() == '\r') text.erase(0, 1);
  return text;
}

// Waits for the report's key wait, then presses a key.
void AnswerTheKeyWait(PtyTerminal& terminal, int row) {
  ASSERT_TRUE(terminal.WaitForText(row, 1, "Hit any key to return to system")) << terminal.ScreenText();
  terminal.Settle(400ms);  // past the delay that drops keys typed before it
  terminal.Send("x");
}

// Choice 4 as the first choice in a directory without saved labels.
TEST(FatalReportEndToEnd, IsWrittenAgainOnStandardErrorOnceTheTerminalIsGivenBackAndTheStatusIsOne) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("4\r");
  ASSERT_TRUE(terminal.WaitForText(6, 1, "File not found in line No line number")) << terminal.ScreenText();
  AnswerTheKeyWait(terminal, 8);
  EXPECT_EQ(terminal.WaitForExit(), 1);
  // The report alone: a missing label file needs no hint.
  const std::string after = AfterTheScreen(terminal.Output());
  EXPECT_TRUE(std::regex_match(after, std::regex("korvan: File not found" + kReportEnd + "\r\n"))) << after;
  EXPECT_EQ(ModeChanges(terminal), "");
}

TEST(FatalReportEndToEnd, APrinterThatCannotBeOpenedIsNamedWithTheSettingThatChoseIt) {
  TemporaryDirectory directory;
  const std::string printer = (directory.path() / "no-such-folder" / "labels.prn").string();
  RunOptions options = Korvan();
  options.directory = directory.path().string();
  options.environment["KORVAN_LPT1"] = printer;
  PtyTerminal terminal(options);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("1\rAnn Lee\r4 Elm Road\r\r\r\rYN1\r ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Device unavailable in line") != std::string::npos; }))
      << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Hit any key") != std::string::npos; }));
  terminal.Settle(400ms);
  terminal.Send("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string after = AfterTheScreen(terminal.Output());
  EXPECT_TRUE(std::regex_match(after, std::regex("korvan: Device unavailable" + kReportEnd + "\r\n" +
                                                  "korvan: the printer was \"" + printer +
                                                  "\" \\(No such file or directory\\), from KORVAN_LPT1, which" +
                                                  kPrinterForms + "\r\n")))
      << ::testing::PrintToString(after);
}

// A first print with no printer set: the newcomer learns of KORVAN_LPT1.
TEST(FatalReportEndToEnd, TheDefaultPrinterMissingTellsThatKorvanLpt1ChoosesIt) {
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    if (std::filesystem::exists(device)) GTEST_SKIP() << device << " exists here: the label would be printed";
  }
  TemporaryDirectory directory;
  PtyTerminal terminal([&] {
    RunOptions options = Korvan();
    options.directory = directory.path().string();
    return options;
  }());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("1\rAnn Lee\r\r\r\r\rYN1\r ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Hit any key") != std::string::npos; }))
      << terminal.ScreenText();
  terminal.Settle(400ms);
  terminal.Send("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string after = AfterTheScreen(terminal.Output());
  EXPECT_TRUE(std::regex_match(after, std::regex("korvan: Device unavailable" + kReportEnd + "\r\n" +
                                                  "korvan: the printer was /dev/lp0 \\(No such file or directory\\), "
                                                  "as KORVAN_LPT1 is not set; "
                                                  "KORVAN_LPT1" + kPrinterForms + "\r\n")))
      << ::testing::PrintToString(after);
}

// Redirected, the last screen (the report on it) goes to standard output as
// before, and the report again to standard error for the script.
TEST(FatalReportEndToEnd, RedirectedTheLastScreenGoesToOutputAndTheReportToErrors) {
  const PipedRun run = RunPiped("4\r", Korvan());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(std::regex_match(run.errors, std::regex("korvan: File not found" + kReportEnd + "\n"))) << run.errors;
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nFile not found" + kReportEnd + "\n"))) << run.output;
}

struct TerminalKind {
  const char* name;
  const char* term;  // empty: TERM not set
  std::string hint;
};

void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.name; }

class UnusableTerminalEndToEnd : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(UnusableTerminalEndToEnd, SaysSoNamesTermAndFails) {
  RunOptions options = Korvan();
  options.term = GetParam().term;
  PtyTerminal terminal(options);
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string& sent = terminal.Output();
  const std::string message = "\r\nError during runtime initialization\r\n";
  const std::size_t at = sent.find(message);
  ASSERT_NE(at, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(at + message.size()), GetParam().hint + "\r\n");
  EXPECT_EQ(sent.find("\x1b[?1049h"), std::string::npos) << "the alternate screen was entered";
  EXPECT_EQ(ModeChanges(terminal), "");
}

const std::string kTermAdvice = "; set TERM to the kind of this terminal, such as xterm-256color";

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnusableTerminalEndToEnd,
    ::testing::Values(
        TerminalKind{"Unknown", "nosuch",
                     "korvan: TERM is \"nosuch\", a terminal kind that is unknown or cannot place the cursor" +
                         kTermAdvice},
        TerminalKind{"WithoutCursorAddressing", "dumb",
                     "korvan: TERM is \"dumb\", a terminal kind that is unknown or cannot place the cursor" +
                         kTermAdvice},
        TerminalKind{"NotSet", "",
                     "korvan: TERM is not set, so the kind of this terminal is unknown; set TERM to it, such as "
                     "xterm-256color"}),
    [](const ::testing::TestParamInfo<TerminalKind>& one) { return std::string(one.param.name); });

// The colour sent last by Cs, or "" when none was.
std::string LastCursorColour(const std::string& sent) {
  const std::size_t at = sent.rfind(kCursorColourSet);
  if (at == std::string::npos) return "";
  const std::size_t end = sent.find('\x07', at);
  return sent.substr(at + std::strlen(kCursorColourSet), end - at - std::strlen(kCursorColourSet));
}

TEST(CursorColourEndToEnd, IsTheColourOfTheTextWhereTheCursorStands) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(LastCursorColour(terminal.Output()), "rgb:ff/ff/ff") << "white on black at the selection";
  terminal.Send("1\r");
  ASSERT_TRUE(terminal.WaitForText(16, 15, "Line # 5")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.CursorRow(), 12);
  EXPECT_EQ(LastCursorColour(terminal.Output()), "rgb:00/00/00") << "black in the light grey box";
  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(), 128 + SIGTERM);
}

struct EndPath {
  const char* name;
  std::function<void(PtyTerminal&)> end;
  int status;
};

void PrintTo(const EndPath& path, std::ostream* out) { *out << path.name; }

class CursorColourGivenBack : public ::testing::TestWithParam<EndPath> {};

TEST_P(CursorColourGivenBack, AtTheEnd) {
  PtyTerminal terminal(Korvan());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  ASSERT_NE(terminal.Output().find(kCursorColourSet), std::string::npos) << "no colour was ever set";
  GetParam().end(terminal);
  if (HasFatalFailure()) return;
  EXPECT_EQ(terminal.WaitForExit(), GetParam().status);
  EXPECT_TRUE(UndoneAtEnd(terminal.Output(), kCursorColourSet, kCursorColourReset));
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, CursorColourGivenBack,
    ::testing::Values(EndPath{"ExitQuestion", [](PtyTerminal& terminal) { terminal.Send("5\ry"); }, 0},
                      EndPath{"Break",
                              [](PtyTerminal& terminal) {
                                terminal.Send("1\x03");
                                AnswerTheKeyWait(terminal, 23);
                              },
                              0},
                      EndPath{"FatalReport",
                              [](PtyTerminal& terminal) {
                                terminal.Send("4\r");
                                AnswerTheKeyWait(terminal, 8);
                              },
                              1},
                      EndPath{"Terminate", [](PtyTerminal& terminal) { terminal.Signal(SIGTERM); }, 128 + SIGTERM},
                      EndPath{"HangUpSignal", [](PtyTerminal& terminal) { terminal.Signal(SIGHUP); }, 128 + SIGHUP}),
    [](const ::testing::TestParamInfo<EndPath>& one) { return std::string(one.param.name); });

}  // namespace
}  // namespace korvan::testing
