#pragma once
// The process's standard streams as the commands without the screen see
// them.

namespace korvan {

// Standard error is a terminal: a person watches it, and a progress line
// may be written over itself there.
bool StandardErrorIsTerminal();

// The process was started with its standard input closed (`<&-`), as found
// at the first call: asked before anything opens a descriptor, which would
// take 0.
bool StandardInputClosed();

}  // namespace korvan
