#include "host/end_messages.h"

#include "console/message_writer.h"
#include "console/program_end.h"

namespace korvan {

std::string FatalReportLines(const RunTimeError& error, const PrinterInUse& printer) {
  // Appended throughout: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal + std::string.
  std::string lines = std::string("korvan: ").append(FatalReportText(error)).append("\n");
  // With no route in force the first error ends the run, and a printer that
  // reports trouble always raises its error at once: a failed printer is
  // the cause of the report.
  if (printer.failed) {
    lines += "korvan: the printer was ";
    if (printer.setting.empty()) {
      lines.append(MessageText(printer.defaultPath)).append(", as KORVAN_LPT1 is not set; KORVAN_LPT1");
    } else {
      lines.append("\"").append(MessageText(printer.setting)).append("\", ");
      if (!printer.labelStock.empty()) {
        lines.append("the PDF label printer on ").append(MessageText(printer.labelStock)).append(" labels (KORVAN_LABELS), ");
      }
      lines += "from KORVAN_LPT1, which";
    }
    lines += " chooses it: a printer device, a file, |command, pdf:FILE or pdf|command (see korvan(1))\n";
  }
  return lines;
}

std::string InitializationHint(TerminalFailure failure, const char* term) {
  switch (failure) {
    case TerminalFailure::kType:
      if (term == nullptr || *term == '\0') {
        return std::string("korvan: TERM is ")
            .append(term == nullptr ? "not set" : "empty")
            .append(", so the kind of this terminal is unknown; set TERM to it, such as xterm-256color\n");
      }
      return std::string("korvan: TERM is \"")
          .append(MessageText(term))
          .append("\", a terminal kind that is unknown or cannot place the cursor; set TERM to the kind of this "
                  "terminal, such as xterm-256color\n");
    case TerminalFailure::kModes:
      return "korvan: the modes of the terminal on standard input cannot be read\n";
    case TerminalFailure::kResources:
      return "korvan: no descriptor or memory was left to set up the terminal\n";
    case TerminalFailure::kNone: break;
  }
  return {};
}

}  // namespace korvan
