#include "host/printers/lpt1_device.h"

#include "pdf/glabels_catalogue.h"
#include "pdf/stock_setting.h"
#include "host/printers/lpt1_printer.h"
#include "pdf/pdf_printer.h"
#include "host/printers/pdf_printer_device.h"

namespace korvan {

std::unique_ptr<Lpt1Device> MakeLpt1Device(const std::string& lpt1, std::string_view labels) {
  if (const std::optional<PdfPrinterTarget> pdf = PdfPrinterTargetOf(lpt1)) {
    return std::make_unique<PdfPrinterDevice>(*pdf, ParseStockSetting(labels, InstalledCatalogue).setting);
  }
  return std::make_unique<Lpt1Printer>(lpt1);
}

std::optional<std::string> StockSettingProblem(std::string_view labels) {
  StockSettingResult result = ParseStockSetting(labels, InstalledCatalogue);
  if (result.setting) {
    std::string problem = FontSettingProblem(*result.setting);
    if (problem.empty()) return std::nullopt;
    return problem;
  }
  // The start check's line names the variable and its value itself.
  constexpr std::string_view kNamed = "KORVAN_LABELS: ";
  if (std::string_view(result.message).substr(0, kNamed.size()) == kNamed) result.message.erase(0, kNamed.size());
  return result.message;
}

std::optional<std::string> StockSettingNotice(std::string_view labels) {
  StockSettingResult result = ParseStockSetting(labels, InstalledCatalogue);
  if (!result.setting || result.notice.empty()) return std::nullopt;
  return result.notice;
}

namespace {

// Nothing but blanks: no command that the shell would run.
bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::optional<std::string> Lpt1SettingProblem(std::string_view lpt1, const std::function<std::string()>& fontProblem) {
  if (!lpt1.empty() && lpt1.front() == '|' && Blank(lpt1.substr(1))) {
    return "| needs the command to run, such as |lp -d labels -o raw";
  }
  const std::optional<PdfPrinterTarget> pdf = PdfPrinterTargetOf(lpt1);
  if (!pdf) return std::nullopt;
  if (Blank(pdf->target)) {
    return pdf->kind == PdfPrinterTarget::Kind::kFile
               ? "pdf: needs the name of the file to write, such as pdf:labels.pdf"
               : "pdf| needs the command to run, such as pdf|lp -d office";
  }
  std::string problem = fontProblem();
  if (problem.empty()) return std::nullopt;
  problem += ", which the PDF label printer needs";
  return problem;
}

std::optional<std::string> Lpt1SettingProblem(std::string_view lpt1) { return Lpt1SettingProblem(lpt1, FontProblem); }

}  // namespace korvan
