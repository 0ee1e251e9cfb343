#include "host/end_messages.h"

#include "console/end_report.h"
#include "console/message_writer.h"
#include "host/printers/lpt1_printer.h"
#include "pdf/glabels_catalogue.h"
#include "pdf/pdf_printer.h"
#include "pdf/stock_setting.h"

namespace korvan {

PrinterInUse PrinterInUseOf(const std::string& setting) {
  PrinterInUse printer{setting, setting.empty() ? DefaultPrinterPath() : std::string(), false, {}};
  if (PdfPrinterTargetOf(setting)) {
    const StockSettingResult labels = ParseStockSetting(StockSettingFromEnvironment(), InstalledCatalogue);
    printer.labelStock = labels.setting ? labels.setting->stock.name : StockSettingFromEnvironment();
  }
  return printer;
}

std::string PrinterHint(const RunTimeError& error, const PrinterInUse& printer) {
  // Appended throughout: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal + std::string.
  std::string hint = "the printer was ";
  // The system's reason, without the printer's name where it begins with
  // it: the hint names the printer itself.
  std::string_view reason = error.reason;
  const std::string named = (printer.setting.empty() ? printer.defaultPath : printer.setting) + ": ";
  if (reason.starts_with(named)) reason.remove_prefix(named.size());
  const std::string why = reason.empty() ? std::string() : std::string(" (").append(reason).append(")");
  if (printer.setting.empty()) {
    hint.append(printer.defaultPath).append(why).append(", as KORVAN_LPT1 is not set; KORVAN_LPT1");
  } else {
    hint.append("\"").append(printer.setting).append("\"").append(why).append(", ");
    if (!printer.labelStock.empty()) {
      hint.append("the PDF label printer on ").append(printer.labelStock).append(" labels (KORVAN_LABELS), ");
    }
    hint += "from KORVAN_LPT1, which";
  }
  hint += " chooses it: a printer device, a file, |command, pdf:FILE or pdf|command (see korvan(1))";
  return hint;
}

std::string FatalReportLines(const RunTimeError& error, const PrinterInUse& printer) {
  std::string lines = MessageLine(FatalReportText(error));
  // With no route in force the first error ends the run, and a printer that
  // reports trouble always raises its error at once: a failed printer is
  // the cause of the report.
  if (printer.failed) lines += MessageLine(PrinterHint(error, printer));
  return lines;
}

std::string InitializationHint(TerminalFailure failure, const char* term) {
  switch (failure) {
    case TerminalFailure::kType:
      if (term == nullptr || *term == '\0') {
        return MessageLine(std::string("TERM is ")
                               .append(term == nullptr ? "not set" : "empty")
                               .append(", so the kind of this terminal is unknown; set TERM to it, such as xterm-256color"));
      }
      return MessageLine(std::string("TERM is \"")
                             .append(term)
                             .append("\", a terminal kind that is unknown or cannot place the cursor; set TERM to the kind "
                                     "of this terminal, such as xterm-256color"));
    case TerminalFailure::kModes: return MessageLine("the modes of the terminal on standard input cannot be read");
    case TerminalFailure::kResources: return MessageLine("no descriptor or memory was left to set up the terminal");
    case TerminalFailure::kNone: break;
  }
  return {};
}

}  // namespace korvan
