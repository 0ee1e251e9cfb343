// The built program's command line: each form with what it writes and the
// status it gives, with no terminal at all and in a terminal, which none of
// them may touch.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/menu_steps.h"
#include "tests/e2e/terminal_modes.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

RunOptions KorvanWith(std::vector<std::string> arguments) {
  RunOptions options = Korvan();
  options.arguments = std::move(arguments);
  return options;
}

const std::string kSeeHelp = "; 'korvan --help' shows the usage\n";

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;  // exactly, or its first line for the usage
  std::string err;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

const CommandLineCase kCases[] = {
    {"Help", {"--help"}, 0, "Usage: korvan [COMMAND]\n", ""},
    {"ShortHelp", {"-h"}, 0, "Usage: korvan [COMMAND]\n", ""},
    {"Version", {"--version"}, 0, "Korvan 1.8\n", ""},
    {"UnknownOption", {"--bogus"}, 2, "", "korvan: unknown option '--bogus'" + kSeeHelp},
    {"UnknownCommand", {"labels.txt"}, 2, "", "korvan: unknown command 'labels.txt'" + kSeeHelp},
    {"VersionWithAnArgument", {"--version", "2"}, 2, "", "korvan: --version takes no arguments, not '2'" + kSeeHelp},
    {"HelpWithAnArgument", {"--help", "me"}, 2, "", "korvan: --help takes no arguments, not 'me'" + kSeeHelp},
    // The commands of the table are reached, and read their own arguments.
    {"ImportWithoutOperands", {"import"}, 2, "",
     "korvan: import: the file and the list's name are needed\nTry 'korvan import --help'.\n"},
    {"ExportOfAListThatIsNotThere", {"export", "nosuch"}, 2, "", "korvan: export: NOSUCH.LPI: File not found\n"},
};

class CommandLineEndToEnd : public ::testing::TestWithParam<CommandLineCase> {};

// With no terminal: standard input an empty pipe, the outputs captured.
TEST_P(CommandLineEndToEnd, WritesItsTextAndGivesItsStatusWithoutATerminal) {
  const CommandLineCase& c = GetParam();
  const PipedRun run = RunPiped("", KorvanWith(c.arguments));
  EXPECT_EQ(run.exitStatus, c.status);
  if (c.out.rfind("Usage:", 0) == 0) {
    EXPECT_EQ(run.output.substr(0, c.out.size()), c.out);
    EXPECT_NE(run.output.find("KORVAN_LPT1"), std::string::npos);
  } else {
    EXPECT_EQ(run.output, c.out);
  }
  EXPECT_EQ(run.errors, c.err);
}

// In a terminal: the text and nothing else, the modes as they were.
TEST_P(CommandLineEndToEnd, LeavesTheTerminalUntouched) {
  const CommandLineCase& c = GetParam();
  PtyTerminal terminal(KorvanWith(c.arguments));
  EXPECT_EQ(terminal.WaitForExit(), c.status);
  // The terminal's line discipline turns each line feed into CR LF.
  std::string want;
  if (c.out.rfind("Usage:", 0) != 0) {
    for (const char byte : c.out + c.err) {
      if (byte == '\n') want += '\r';
      want += byte;
    }
  }
  if (want.empty()) {
    EXPECT_EQ(terminal.Output().rfind("Usage: korvan [COMMAND]\r\n", 0), 0u) << terminal.Output();
    EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos) << "a control sequence was sent";
  } else {
    EXPECT_EQ(terminal.Output(), want);
  }
  EXPECT_EQ(ModeChanges(terminal), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& one) { return std::string(one.param.name); });

TEST(CommandLineEndToEndHelp, TheShortAndLongFormsGiveTheSameUsageWhichFitsTheScreen) {
  const PipedRun shortForm = RunPiped("", KorvanWith({"-h"}));
  const PipedRun longForm = RunPiped("", KorvanWith({"--help"}));
  EXPECT_EQ(shortForm.output, longForm.output);
  for (const char* command : {"  korvan import FILE NAME ...", "  korvan export NAME ..."})
    EXPECT_NE(longForm.output.find(command), std::string::npos) << command;
  std::istringstream rows(longForm.output);
  for (std::string row; std::getline(rows, row);) EXPECT_LE(row.size(), 79u) << row;
}

// Started with standard output closed, a command whose output is its work
// tells that it could not write it, and no file of its own takes the
// closed descriptor's place.
TEST(CommandLineEndToEndClosed, AnExportWithStandardOutputClosedFails) {
  TemporaryDirectory directory;
  WriteBytes(directory.path() / "SMITH.LPI", "\"Ann\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  RunOptions options = Korvan(directory.path());
  options.binary = "/bin/sh";
  options.arguments = {"-c", "exec \"$0\" export smith <&- >&-", KORVAN_BINARY};
  const PipedRun run = RunPiped("", options);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.errors, "korvan: export: standard output could not be written: Bad file descriptor\n");
}

}  // namespace
}  // namespace korvan::testing
