#pragma once
// The single-key read: one key, not shown, as the questions answered with a
// key take it.

#include "console/console.h"
#include "console/text.h"

namespace korvan {

// One key, not shown, as a text of one code (0 for a named key without a
// character and for Ctrl+Break; keys the line editor ignores are not taken).
// At the end of redirected input the program ends.
Text SingleKeyRead(Console& console);

}  // namespace korvan
