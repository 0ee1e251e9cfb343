#pragma once
// The printer the settings choose: KORVAN_LPT1 names the kind (a device, a
// file, "|command": the text printer; "pdf:FILE", "pdf|COMMAND": the PDF
// label printer), KORVAN_LABELS the PDF label printer's stock. Each kind is
// behind the one printer interface the channel drives.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/host_interfaces.h"

namespace korvan {

// LPT1, whatever its kind.
class Lpt1Device : public PrinterDevice {
 public:
  // What the failed print jobs of a command said: for each, a line naming
  // the command and how it ended, then the last lines of its error output.
  // Written on stderr once the terminal is given back; empty when none failed.
  virtual std::string FailureNotes() const = 0;
};

// The printer of `lpt1` (the text of KORVAN_LPT1, empty when unset) and
// `labels` (the text of KORVAN_LABELS, empty when unset). A stock that
// cannot be used makes a PDF label printer that is unavailable (68) at
// every print; the start checks below keep such a setting from a run.
std::unique_ptr<Lpt1Device> MakeLpt1Device(const std::string& lpt1, std::string_view labels);

// The start checks of the two settings, each given the value that is set:
// why it cannot be used, in one line, or nothing.
//
// KORVAN_LABELS: an unknown stock or option, or a font= family that is
// not installed, whatever the printer: a mistyped setting is told where it
// is made, not first at a print.
std::optional<std::string> StockSettingProblem(std::string_view labels);
// What to tell once of a KORVAN_LABELS that can be used, or nothing: a
// catalogue's labels that pass their paper, their text kept on it.
std::optional<std::string> StockSettingNotice(std::string_view labels);
// KORVAN_LPT1: a command that is empty or blank, a pdf form without its
// file or command (or with blanks alone), or one whose font is missing
// (`fontProblem` says why, empty when the font serves). The other kinds are
// met as a printer is, at the first print.
std::optional<std::string> Lpt1SettingProblem(std::string_view lpt1, const std::function<std::string()>& fontProblem);
std::optional<std::string> Lpt1SettingProblem(std::string_view lpt1);

}  // namespace korvan
