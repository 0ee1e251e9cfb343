#pragma once
// The process's standard streams as the commands without the screen see
// them.

namespace korvan {

// Standard error is a terminal: a person watches it, and a progress line
// may be written over itself there.
bool StandardErrorIsTerminal();

// The process was started with its standard input closed (`<&-`), as found
// at the first call, or by OpenClosedStandardStreams.
bool StandardInputClosed();

// Descriptors 0 to 2 that the process was started without are opened on
// /dev/null for reading, before anything else opens one: otherwise the next
// descriptor opened (the current directory held open, the signal wake-up
// pipe, a new list) would be taken for standard input, output or error.
// Input reads as ended, output fails to be written, as closed ones would.
// Whether standard input was closed is noted first.
void OpenClosedStandardStreams();

}  // namespace korvan
