#pragma once
// The command line, read before the terminal is touched. With no arguments
// the program runs on the screen as it always has. Otherwise the first
// argument names a command from a table (--help, --version, and commands
// that run without the screen); it writes on standard output and error and
// gives the exit status. Anything else is one line on standard error and
// status 2.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// What a command is given when it runs.
struct CommandCall {
  std::span<const std::string> operands;  // the arguments after its name
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  std::string_view name;      // "--version", or a word such as "import"
  std::string_view alias;     // a second name ("-h"); empty when none
  std::string_view operands;  // as the usage names them ("FILE.csv NAME"); empty when none
  std::string_view purpose;   // a few words for the usage
  std::size_t fewestOperands = 0;
  std::size_t mostOperands = 0;
  // Returns the exit status.
  std::function<int(const CommandCall&)> run;
};

// A setting of the environment checked at start, before the terminal is
// touched: `check` is given its value, only when it is set, and returns why
// that value cannot be used, or nothing. `notice`, where there is one, is
// given a value that passed and returns what to tell of it all the same,
// in one line that does not stop the start, or nothing.
struct SettingCheck {
  std::string_view variable;
  std::function<std::optional<std::string>(std::string_view value)> check;
  std::function<std::optional<std::string>(std::string_view value)> notice = {};
};

struct CommandLine {
  // The commands after --help and --version, in the order the usage lists them.
  std::vector<Command> commands;
  // Checked before the program starts on the screen; a command that depends
  // on them calls SettingsUsable itself.
  std::vector<SettingCheck> settings;
  // The program on the screen; returns its exit status.
  std::function<int()> interactive;
  // The environment's value of a variable, null when unset (std::getenv
  // when empty).
  std::function<const char*(const char*)> environment;
  // The label stocks of KORVAN_LABELS for the usage, one a line, each
  // indented, from the printer that has them.
  std::string labelStocks;
};

// Runs what the arguments (the program's name left out) ask for; returns
// the exit status.
int RunCommandLine(const CommandLine& line, std::span<const std::string> arguments, std::ostream& out,
                   std::ostream& err);

// True when every setting passes its check; otherwise one line on `err` for
// each that does not.
bool SettingsUsable(const CommandLine& line, std::ostream& err);

// What --help writes, and --version.
std::string UsageText(const CommandLine& line);
std::string VersionText();

}  // namespace korvan
