#pragma once
// What the commands without the screen share: the streams they run on, and
// the reading of their arguments.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/refusal.h"

namespace korvan {

// Standard input, output and error as the command sees them; a test gives
// string streams.
struct CommandStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

struct ParsedArguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> values;  // by option name with its dashes; the last one given counts
  std::map<std::string, std::vector<std::string>> allValues;  // every value given, in order, for an option given again
  std::set<std::string> flags;
  bool help = false;
  std::string error;  // empty, or why the arguments are refused
};

// The options a command takes, by name with their dashes: "--name=value"
// or "--name value" for `values`, "--name" alone for `flags`, and either
// "--name" alone (a flag) or "--name=value" for `optionalValues`.
struct OptionNames {
  std::set<std::string> values;
  std::set<std::string> flags;
  std::set<std::string> optionalValues;
};

// The arguments read against `options`; "-h" and "--help" ask for the
// usage; "--" ends the options and "-" is an operand (standard input).
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, const OptionNames& options);

// The start every command with options makes: `arguments` read against the
// options it takes; -h or --help answered with `usage` on standard output;
// otherwise `take` makes the command's options of what was read, throwing
// Refusal for what it cannot use. A refusal, the reading's own among them,
// is told on standard error after "korvan NAME: ", with the hint to the
// usage. False, with `exitStatus` 0 after the usage or 2 after a refusal,
// when the command is to end there.
bool StartCommand(std::string_view name, const std::vector<std::string>& arguments, const OptionNames& options,
                  std::string_view usage, const CommandStreams& streams,
                  const std::function<void(const ParsedArguments&)>& take, int& exitStatus);

// The cell separator a user names: a single character other than a quote or
// a line end, or "tab" (also "\t" as typed). Nothing when refused.
std::optional<char> ParseSeparator(const std::string& text);

// The list's name as given, less a final ".LPI" in any case: a shell
// completes SMITH.LPI, and the commands add the extension themselves.
std::string WithoutListExtension(std::string name);

}  // namespace korvan
