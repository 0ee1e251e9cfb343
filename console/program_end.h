#pragma once
// The end of the program. Ending is an exception that unwinds to the screen
// loop, which closes what is open, makes the key wait where one is due, and
// returns the exit status to main().

#include <cstdint>

#include "console/console.h"

namespace korvan {

struct ProgramEnd {
  // After a fatal report or a break: "Hit any key to return to system".
  bool keyWait = false;
  int exitStatus = 0;
};

[[noreturn]] inline void EndProgram(bool keyWait) { throw ProgramEnd{keyWait, 0}; }

// Writes the report of an error that no route handles, at the cursor:
// "File not found in line No line number in module KORVAN   at address 1A2B:0042".
void WriteFatalReport(TextScreen& screen, const RunTimeError& error);

// The key wait of the program's end, made only when keyboard and screen are
// the console: a line end, the notice, a short delay, the type-ahead dropped,
// one key (not shown), a line end. A request to end the program met during
// the wait ends it at once: ProgramEnd with 128 + the signal.
void WaitForKeyAtEnd(Console& console);

}  // namespace korvan
