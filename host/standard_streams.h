#pragma once
// The process's standard streams as the commands without the screen see
// them.

namespace korvan {

// Standard error is a terminal: a person watches it, and a progress line
// may be written over itself there.
bool StandardErrorIsTerminal();

}  // namespace korvan
