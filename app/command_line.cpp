#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "console/end_report.h"
#include "console/message_writer.h"

namespace korvan {
namespace {

constexpr std::string_view kSeeHelp = "; 'korvan --help' shows the usage";

// What Korvan is and the printer settings, up to the list of label stocks;
// the list of commands goes in front of it.
constexpr std::string_view kAbout =
    "Korvan makes and prints address labels on 15/16 by 3-1/2 inch label stock,\n"
    "at an 80 x 25 colour text screen in this terminal: type a label and print\n"
    "copies of it, type a mailing list, print a whole list, or print a label\n"
    "saved earlier. Labels (NAME.LP1) and lists (NAME.LPI) are files of the\n"
    "current directory.\n"
    "\n"
    "The printer is chosen by the environment variable KORVAN_LPT1:\n"
    "  unset           /dev/usb/lp0 when it exists, else /dev/lp0\n"
    "  a device        straight to that printer, raw (/dev/usb/lp1)\n"
    "  a file          appended to that file, created if missing ($HOME/labels.prn)\n"
    "  |command        to the command's standard input, run by /bin/sh\n"
    "                  ('|lp -d labels -o raw')\n"
    "  pdf:FILE        each print one PDF of label pages: for 'pdf:labels.pdf'\n"
    "                  labels.pdf, then labels-2.pdf ...; no file is replaced\n"
    "  pdf|command     each print one PDF of label pages, to the command as one\n"
    "                  job ('pdf|lp -d office' for any printer CUPS drives)\n"
    "\n"
    "The PDF's labels are chosen by KORVAN_LABELS: a stock (roll when unset),\n"
    "then options after commas: start=N begins on label N of a used sheet,\n"
    "outline draws each label's edge for a test print, margin=L sets the\n"
    "margin inside each label (1/16 in unless the stock has its own),\n"
    "margin-x=L before and after each line and margin-y=L above and below\n"
    "the block (each over margin=), rotate=no keeps upright the text that a\n"
    "label taller than it is wide has turned to run up its long side\n"
    "(rotate=yes turns every label's, rotate=auto is the default),\n"
    "offset-x=L and offset-y=L move the print to meet a printer's feed (right\n"
    "and down; negative: left and up), layout=form prints as on continuous\n"
    "forms, 6 lines and 10 characters to the inch (closer where 35 would not\n"
    "fit), where each label's lines are otherwise typeset from the inner left\n"
    "margin in the largest size up to 14pt at which five lines fit:\n"
    "font=NAME names an installed family (sans-serif unless given), size=L a\n"
    "smaller largest size, align=centre centres each line. Each option is\n"
    "given once. Lengths take mm, in or pt ('5160,start=4',\n"
    "'l7160,offset-x=-1.5mm', 'l7160,font=DejaVu Serif,size=11pt'). A stock\n"
    "is one built in, a brand and part of gLabels' catalogue ('avery 5160';\n"
    "korvan stocks lists them all) or a custom one (paper=a4,width=63.5mm,\n"
    "height=38.1mm,columns=3,...; see the manual). Keep CUPS from scaling the\n"
    "page: pdf|lp -d office -o media=Letter -o print-scaling=none. A DYMO\n"
    "label printer: pdf|lp -d dymo -o media=w79h252.2 with\n"
    "KORVAN_LABELS='dymo 99010,margin-x=17pt'.\n"
    "The stocks built in:\n";

// Redirection and the exit statuses, after the stocks.
constexpr std::string_view kAboutTheRest =
    "\n"
    "With standard input redirected its bytes are the keys (CR, LF and CR LF\n"
    "are Enter); with standard output redirected nothing is drawn and the last\n"
    "screen is written there as text when the program ends.\n"
    "\n"
    "Exit status: 0 after the exit question or a break (Ctrl+C); 1 after an\n"
    "error report, which is written again on standard error, when the\n"
    "terminal cannot be set up, when a print or a label file failed on the\n"
    "way back to the menu, or when a line of a label had to be cut or held a\n"
    "character no installed font has (each told on standard error at the\n"
    "end); 2 for a command line or a setting that\n"
    "cannot be used; 128 + N after signal N; 70 after an internal failure.\n"
    "\n"
    "A command's own --help, such as korvan import --help, lists its options.\n"
    "The manual page tells the rest: man korvan, or man ./doc/korvan.1 in the\n"
    "source folder.\n";

int Fail(std::ostream& err, const std::string& message) {
  MessageWriter(err).Line(message + std::string(kSeeHelp));
  return kExitUsage;
}

// A word of the command line as the shell would take it back, in single
// quotes: 'bogus'. Built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on a literal + std::string, here and below.
std::string InSingleQuotes(std::string_view argument) { return std::string("'").append(argument).append("'"); }

// --help and --version, then the table's own commands.
std::vector<Command> AllCommands(const CommandLine& line) {
  std::vector<Command> all;
  all.push_back({"--help", "-h", "", "show this help and exit", 0, 0, [&line](const CommandCall& call) {
                   call.out << UsageText(line);
                   return kExitDone;
                 }});
  all.push_back({"--version", "", "", "show the name and version and exit", 0, 0, [](const CommandCall& call) {
                   call.out << VersionText();
                   return kExitDone;
                 }});
  all.insert(all.end(), line.commands.begin(), line.commands.end());
  return all;
}

std::string NamesOf(const Command& command) {
  std::string names(command.alias);
  if (!names.empty()) names += ", ";
  names += command.name;
  if (!command.operands.empty()) names.append(" ").append(command.operands);
  return names;
}

}  // namespace

std::string VersionText() { return "Korvan 1.8\n"; }

std::string UsageText(const CommandLine& line) {
  const std::vector<Command> all = AllCommands(line);
  std::size_t width = 0;
  for (const Command& command : all) width = std::max(width, NamesOf(command).size());
  std::string text = "Usage: korvan [COMMAND]\n";
  auto row = [&](const std::string& names, std::string_view purpose) {
    text.append("  korvan ").append(names).append(width - std::min(width, names.size()) + 3, ' ');
    text += purpose;
    text += '\n';
  };
  row("", "start Korvan in this terminal");
  for (const Command& command : all) row(NamesOf(command), command.purpose);
  text += '\n';
  text += kAbout;
  text += line.labelStocks;
  text += kAboutTheRest;
  return text;
}

bool SettingsUsable(const CommandLine& line, std::ostream& err) {
  bool usable = true;
  for (const SettingCheck& setting : line.settings) {
    const std::string variable(setting.variable);
    const char* value = line.environment ? line.environment(variable.c_str()) : std::getenv(variable.c_str());
    if (value == nullptr) continue;
    if (const std::optional<std::string> why = setting.check(value)) {
      MessageWriter(err).Line(variable + "=" + value + ": " + *why);
      usable = false;
    } else if (const std::optional<std::string> notice = setting.notice ? setting.notice(value) : std::nullopt) {
      MessageWriter(err).Line(variable + "=" + value + ": " + *notice);
    }
  }
  return usable;
}

int RunCommandLine(const CommandLine& line, std::span<const std::string> arguments, std::ostream& out,
                   std::ostream& err) {
  if (arguments.empty()) {
    if (!SettingsUsable(line, err)) return kExitUsage;
    return line.interactive();
  }
  const std::string& first = arguments.front();
  const std::vector<Command> all = AllCommands(line);
  const Command* chosen = nullptr;
  for (const Command& command : all) {
    if (first == command.name || (!command.alias.empty() && first == command.alias)) chosen = &command;
  }
  if (chosen == nullptr) {
    const bool option = !first.empty() && first.front() == '-';
    return Fail(err, std::string(option ? "unknown option " : "unknown command ").append(InSingleQuotes(first)));
  }
  const std::span<const std::string> operands = arguments.subspan(1);
  if (operands.size() < chosen->fewestOperands || operands.size() > chosen->mostOperands) {
    if (chosen->mostOperands == 0) {
      return Fail(err, std::string(chosen->name).append(" takes no arguments, not ").append(InSingleQuotes(operands.front())));
    }
    return Fail(err, std::string(chosen->name).append(" takes ").append(chosen->operands));
  }
  const int status = chosen->run(CommandCall{operands, out, err});
  // A usage that never reached its reader (a closed or full standard
  // output) is a failure, not a success. A command that failed has told
  // why itself.
  out.flush();
  if (!out && status == kExitDone) {
    MessageWriter(err).Line("cannot write on standard output");
    return kExitFailed;
  }
  return status;
}

}  // namespace korvan
