#pragma once
// What the program writes on standard error once the terminal is given back.
// The screen that showed a FatalReport goes with the terminal, so its line is
// written again, with a line of hint where one helps; a terminal that cannot
// be set up is told why.

#include <string>

#include "console/run_time_error.h"
#include "host/terminal/terminal.h"

namespace korvan {

// The printer of a run, as the hint names it.
struct PrinterInUse {
  std::string setting;      // KORVAN_LPT1; empty when it is unset
  std::string defaultPath;  // the device taken when it is unset
  bool failed = false;      // the printer reported trouble during the run
  // The stock of the PDF label printer ("roll", "5160"), from KORVAN_LABELS;
  // empty when the printer is of another kind.
  std::string labelStock;
};

// The printer that the setting `setting` (KORVAN_LPT1) chooses, as the hint
// names it, not yet failed: for the PDF label printer with the stock of
// KORVAN_LABELS.
PrinterInUse PrinterInUseOf(const std::string& setting);

// The printer a printer's failure came from, with the system's reason, and
// that KORVAN_LPT1 chooses it (the PDF label printer with its stock), in
// words without the program's name: "the printer was /dev/lp0 (No such file
// or directory), as KORVAN_LPT1 is not set; KORVAN_LPT1 chooses it: ...".
std::string PrinterHint(const RunTimeError& error, const PrinterInUse& printer);

// The lines written after a FatalReport, each ended by a line feed: the
// report, and where the printer failed, which printer it was (the PDF label
// printer with its stock) and that KORVAN_LPT1 chooses it.
std::string FatalReportLines(const RunTimeError& error, const PrinterInUse& printer);

// The line written after "Error during runtime initialization", ended by a
// line feed. `term` is $TERM, null when it is unset.
std::string InitializationHint(TerminalFailure failure, const char* term);

}  // namespace korvan
