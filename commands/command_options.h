#pragma once
// What the commands without the screen share: the streams they run on, and
// the reading of their arguments.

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

// Options are "--name=value" or "--name value" for the names in
// `valueOptions`, "--name" alone for those in `flagOptions`, and either
// "--name" alone (a flag) or "--name=value" for those in
// `optionalValueOptions`; "-h" and "--help" ask for the usage; "--" ends
// the options and "-" is an operand (standard input).
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                               const std::set<std::string>& flagOptions,
                               const std::set<std::string>& optionalValueOptions = {});

// The cell separator a user names: a single character other than a quote or
// a line end, or "tab" (also "\t" as typed). Nothing when refused.
std::optional<char> ParseSeparator(const std::string& text);

// The list's name as given, less a final ".LPI" in any case: a shell
// completes SMITH.LPI, and the commands add the extension themselves.
std::string WithoutListExtension(std::string name);

}  // namespace korvan
