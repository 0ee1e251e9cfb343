#include "commands/command_options.h"

#include <ostream>

#include "console/message_writer.h"
#include "console/text.h"

namespace korvan {

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, const OptionNames& options) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      parsed.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.help = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (options.optionalValues.contains(name)) {
      if (equals != std::string::npos) {
        parsed.values[name] = argument.substr(equals + 1);
      } else {
        parsed.flags.insert(name);
      }
    } else if (options.values.contains(name)) {
      if (equals != std::string::npos) {
        parsed.values[name] = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        parsed.values[name] = arguments[++i];
      } else {
        parsed.error = "option " + name + " needs a value";
        return parsed;
      }
      parsed.allValues[name].push_back(parsed.values[name]);
    } else if (options.flags.contains(name) && equals == std::string::npos) {
      parsed.flags.insert(name);
    } else if (options.flags.contains(name)) {
      parsed.error = "option " + name + " takes no value";
      return parsed;
    } else {
      parsed.error = "unknown option " + Quoted(argument);
      return parsed;
    }
  }
  return parsed;
}

bool StartCommand(std::string_view name, const std::vector<std::string>& arguments, const OptionNames& options,
                  std::string_view usage, const CommandStreams& streams,
                  const std::function<void(const ParsedArguments&)>& take, int& exitStatus) {
  const ParsedArguments parsed = ParseArguments(arguments, options);
  if (parsed.help && parsed.error.empty()) {
    streams.out << usage;
    exitStatus = 0;
    return false;
  }
  try {
    if (!parsed.error.empty()) throw Refusal(parsed.error);
    take(parsed);
  } catch (const Refusal& refusal) {
    MessageWriter(streams.err, "korvan: " + std::string(name) + ": ").Line(refusal.why());
    streams.err << MessageLine("Try 'korvan " + std::string(name) + " --help'.", "");
    exitStatus = 2;
    return false;
  }
  return true;
}

std::optional<char> ParseSeparator(const std::string& text) {
  if (text == "tab" || text == "TAB" || text == "\\t") return '\t';
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  return c;
}

std::string WithoutListExtension(std::string name) {
  if (name.size() > 4) {
    if (AsciiUpper(name.substr(name.size() - 4)) == ".LPI") name.resize(name.size() - 4);
  }
  return name;
}

}  // namespace korvan
