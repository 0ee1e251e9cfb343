#pragma once
// The end of the program: the fatal report, the key wait and what is left
// for the host to tell afterwards. Ending itself is ProgramEnd
// (console/program_end.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"

namespace korvan {

// What the end of a run leaves for the host to tell once the terminal is
// given back: the screen that showed it may vanish with the terminal.
struct EndReport {
  // The error of the FatalReport; nothing when the run ended otherwise.
  std::optional<RunTimeError> fatal;
  // The prints and label-file writes that failed under a route, in order,
  // each one message without the program's name (UntoldFailureText).
  std::vector<std::string> untoldFailures;
};

// The FatalReport's line as one text, as WriteFatalReport writes it.
std::string FatalReportText(const RunTimeError& error);

// Writes the report of an error that no route handles, at the cursor:
// "File not found in line No line number in module KORVAN   at address 1A2B:0042".
void WriteFatalReport(TextScreen& screen, const RunTimeError& error);

// The key wait of the program's end, made only when keyboard and screen are
// the console: a line end, the notice, a short delay, the type-ahead dropped,
// one key (not shown), a line end. A request to end the program met during
// the wait or the delay ends it at once, as the host throws it.
void WaitForKeyAtEnd(Console& console);

}  // namespace korvan
