#pragma once
// The line entry: a line of free text exactly as typed with the line
// editor, ended after Enter.

#include "console/console.h"
#include "console/text.h"

namespace korvan {

Text LineEntry(Console& console);

}  // namespace korvan
