// Printing through a real |command in the built program, in a pseudo-terminal:
// each print run is one job, whole in the command's file when the menu comes
// back; a command that fails gives 57 through the route in force and its
// error output reaches the terminal once it is given back; a command that
// never reads or never exits does not hold the program against SIGTERM or
// SIGHUP; the command has no descriptor of the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char kAlternateScreenOff[] = "\x1b[?1049l";

const std::string kAnnLee = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";

class PrintJobsEndToEnd : public ::testing::Test {
 protected:
  RunOptions Korvan(const std::string& command) const {
    return testing::Korvan(directory.path(), {{"KORVAN_LPT1", "|" + command}});
  }
  // The process id a command wrote to `name` in the directory; 0 when it
  // did not within the time.
  pid_t WaitForPid(PtyTerminal& terminal, const std::string& name) {
    const fs::path file = directory.path() / name;
    if (!terminal.WaitUntil([&] { return fs::exists(file); })) return 0;
    return std::stoi(ReadBytes(file));
  }
  // What the program wrote once it had given the terminal back.
  static std::string AfterTheTerminalWasGivenBack(const PtyTerminal& terminal) {
    const std::size_t at = terminal.Output().rfind(kAlternateScreenOff);
    return at == std::string::npos ? std::string() : terminal.Output().substr(at);
  }

  // A command left behind by a failed test is not left running.
  void TearDown() override {
    const fs::path file = directory.path() / "command.pid";
    if (fs::exists(file)) kill(-std::stoi(ReadBytes(file)), SIGKILL);
  }

  TemporaryDirectory directory;
};

// The shell announces itself as `name` in the directory, whole, then goes on.
std::string Announcing(const std::string& name) { return "echo $$ > " + name + ".new; mv " + name + ".new " + name + "; "; }

TEST_F(PrintJobsEndToEnd, EachRunIsAJobWholeInItsFileWhenTheMenuComesBack) {
  WriteBytes(directory.path() / "TWO.LPI", "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                                           "\"Cy Dale\"\r\n\"9 Oak St\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  PtyTerminal terminal(Korvan("n=0; while [ -e job-$n ]; do n=$((n+1)); done; cat > tmp-$n && mv tmp-$n job-$n"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(directory.path() / "job-0"), kAnnLee + kAnnLee);
  EXPECT_FALSE(fs::exists(directory.path() / "job-1"));

  terminal.Send("3\rtwo\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
  terminal.Send(" ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(directory.path() / "job-1"),
            "Bo Ek\r\n  PO Box 7\r\n\r\n\r\n\r\n\r\nCy Dale\r\n9 Oak St\r\n\r\n\r\n\r\n\r\n");

  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_FALSE(fs::exists(directory.path() / "job-2"));
  EXPECT_EQ(AfterTheTerminalWasGivenBack(terminal).find("korvan:"), std::string::npos);
}

const std::string kFailingCommand = "cat >/dev/null; echo 'lp: printer on fire' >&2; echo 'lp: call the fire brigade' >&2; exit 3";

TEST_F(PrintJobsEndToEnd, AFailingCommandEndsWithTheReportAndItsErrorOutputFollows) {
  PtyTerminal terminal(Korvan(kFailingCommand));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Hit any key") != std::string::npos; }))
      << terminal.ScreenText();
  EXPECT_NE(terminal.ScreenText().find("\nDevice I/O error in line No line number in module KORVAN   at address "),
            std::string::npos)
      << terminal.ScreenText();
  // The key typed ahead of the wait does not count.
  terminal.Settle(500ms);
  // Every byte went to the command before its failure showed.
  EXPECT_EQ(AfterTheTerminalWasGivenBack(terminal), "");
  terminal.Send(" ");
  EXPECT_TRUE(terminal.WaitForExit().has_value());
  const std::string after = AfterTheTerminalWasGivenBack(terminal);
  EXPECT_NE(after.find("korvan: the printer command \"" + kFailingCommand +
                       "\" ended with exit status 3; the last it wrote on its error output:"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("  lp: printer on fire\r\n  lp: call the fire brigade\r\n"), std::string::npos) << after;
}

TEST_F(PrintJobsEndToEnd, AFailingCommandGoesThroughTheRouteInForceAndTheProgramGoesOn) {
  WriteBytes(directory.path() / "HOME.LP1", "\"Cy Dale\"\r\n\"9 Oak St\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  PtyTerminal terminal(Korvan(kFailingCommand));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // Choice 4 puts the route back to the menu in force.
  terminal.Send("4\rhome\r");
  ASSERT_TRUE(terminal.WaitForText(22, 5, "This label will now be printed, is it correct? Y/N")) << terminal.ScreenText();
  terminal.Send("y");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Print how many? ")) << terminal.ScreenText();
  terminal.Send("1\r ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(terminal.ScreenText().find("Device I/O error"), std::string::npos);
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  // What the command said, then what was lost.
  const std::string after = AfterTheTerminalWasGivenBack(terminal);
  EXPECT_NE(after.find("  lp: call the fire brigade\r\nkorvan: printing 1 copy of a label failed as the job ended, after 1 "
                       "copy: Device I/O error (the printer command \"" +
                       kFailingCommand + "\" ended with exit status 3)\r\n"),
            std::string::npos)
      << after;
}

// ---- A command that holds on -------------------------------------------------

struct HoldCase {
  const char* name;
  const char* reads;  // what the command does with its input before it loops for ever
  int copies;         // enough that a command that does not read fills the pipe
  int signal;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class CommandThatHolds : public PrintJobsEndToEnd, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(CommandThatHolds, EndsInOrderOnTheSignalWithItsGroupStopped) {
  const HoldCase& c = GetParam();
  // The shell says when it is asked to end; its sleep ends with it.
  PtyTerminal terminal(Korvan("trap 'echo ended > asked-to-end; exit 0' TERM; " + Announcing("command.pid") + c.reads +
                              "while :; do sleep 1; done"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, c.copies);
  if (HasFatalFailure()) return;
  ASSERT_NE(WaitForPid(terminal, "command.pid"), 0);
  // Give the program time to fill the pipe or to start waiting.
  terminal.Settle(300ms);
  EXPECT_NE(ReadBytes("/proc/" + std::to_string(terminal.Pid()) + "/stat").find(") S "), std::string::npos)
      << "the program did not wait for the command";
  terminal.Signal(c.signal);
  EXPECT_EQ(terminal.WaitForExit(), 128 + c.signal);
  EXPECT_TRUE(fs::exists(directory.path() / "asked-to-end")) << "the command's group was not sent SIGTERM";
  EXPECT_EQ(terminal.Output().find("Device I/O error"), std::string::npos);
  const struct termios now = terminal.Modes();
  EXPECT_EQ(now.c_lflag, terminal.InitialModes().c_lflag) << "the terminal was not given back";
  EXPECT_EQ(now.c_iflag, terminal.InitialModes().c_iflag) << "the terminal was not given back";
}

INSTANTIATE_TEST_SUITE_P(
    PrintJobsEndToEnd, CommandThatHolds,
    ::testing::Values(HoldCase{"NeverReadsThenTerminate", "", 5000, SIGTERM},
                      HoldCase{"NeverReadsThenHangUp", "", 5000, SIGHUP},
                      HoldCase{"NeverExitsThenTerminate", "cat >/dev/null; ", 1, SIGTERM},
                      HoldCase{"NeverExitsThenHangUp", "cat >/dev/null; ", 1, SIGHUP}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- What the command has of the program --------------------------------------

TEST_F(PrintJobsEndToEnd, TheCommandHasNoDescriptorOfTheTerminalAndASessionOfItsOwn) {
  PtyTerminal terminal(Korvan(Announcing("command.pid") + "exec sleep 100"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 1);
  if (HasFatalFailure()) return;
  const pid_t command = WaitForPid(terminal, "command.pid");
  ASSERT_NE(command, 0);
  ProcessFacts facts;
  ASSERT_TRUE(terminal.WaitUntil([&] {
    facts = ReadProcessFacts(command);
    return ReadBytes("/proc/" + std::to_string(command) + "/comm") == "sleep\n";
  }));
  const std::string listing = DescriptorListing(facts);
  ASSERT_EQ(facts.descriptors.size(), 3u) << listing;
  EXPECT_EQ(facts.descriptors[0].rfind("pipe:", 0), 0u) << listing;
  EXPECT_EQ(facts.descriptors[1], "/dev/null") << listing;
  EXPECT_EQ(facts.descriptors[2].rfind("pipe:", 0), 0u) << listing;
  EXPECT_EQ(facts.session, command);
  EXPECT_EQ(facts.controllingTerminal, 0);

  // Every descriptor the program itself opened is close-on-exec; those it
  // was started with (open here as well) are not its own.
  const ProcessFacts korvan = ReadProcessFacts(terminal.Pid());
  const ProcessFacts ours = ReadProcessFacts(getpid());
  ASSERT_TRUE(korvan.found);
  EXPECT_NE(korvan.session, facts.session);
  for (const auto& [fd, closeOnExec] : korvan.closeOnExec) {
    if (fd <= STDERR_FILENO) continue;
    if (const auto inherited = ours.descriptors.find(fd);
        inherited != ours.descriptors.end() && inherited->second == korvan.descriptors.at(fd))
      continue;
    EXPECT_TRUE(closeOnExec) << "descriptor " << fd << " -> " << korvan.descriptors.at(fd) << "\n"
                             << DescriptorListing(korvan);
  }

  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace korvan::testing
