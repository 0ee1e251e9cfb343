#pragma once
// The end of the program. Ending is an exception that unwinds to the screen
// loop, which closes what is open, makes the key wait where one is due, and
// returns the exit status to main().

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"

namespace korvan {

// The exit statuses. A signal that ends the program gives 128 + its number.
inline constexpr int kExitDone = 0;       // the exit question, a break
inline constexpr int kExitFailed = 1;     // a FatalReport, a terminal that cannot be set up
inline constexpr int kExitUsage = 2;      // a command line or a setting that cannot be used
inline constexpr int kExitInternal = 70;  // a failure of the program itself

struct ProgramEnd {
  // After a fatal report or a break: "Hit any key to return to system".
  bool keyWait = false;
  int exitStatus = kExitDone;
};

[[noreturn]] inline void EndProgram(bool keyWait) { throw ProgramEnd{keyWait, kExitDone}; }

// What the end of a run leaves for the host to tell once the terminal is
// given back: the screen that showed it may vanish with the terminal.
struct EndReport {
  // The error of the FatalReport; nothing when the run ended otherwise.
  std::optional<RunTimeError> fatal;
};

// The FatalReport's line as one text, as WriteFatalReport writes it.
std::string FatalReportText(const RunTimeError& error);

// Writes the report of an error that no route handles, at the cursor:
// "File not found in line No line number in module KORVAN   at address 1A2B:0042".
void WriteFatalReport(TextScreen& screen, const RunTimeError& error);

// The key wait of the program's end, made only when keyboard and screen are
// the console: a line end, the notice, a short delay, the type-ahead dropped,
// one key (not shown), a line end. A request to end the program met during
// the wait ends it at once: ProgramEnd with 128 + the signal.
void WaitForKeyAtEnd(Console& console);

}  // namespace korvan
