#pragma once
// The listing of the names matching a pattern, written at the cursor before a
// name is asked for.

#include "console/console.h"
#include "console/text.h"

namespace korvan {

// Writes the directory line, the matching entries four to a row and the free
// space. Raises 64 or 68 for a refused pattern before anything is written,
// and 53 after the directory line when nothing matches.
void DirectoryListing(Console& console, const Text& pattern);

}  // namespace korvan
