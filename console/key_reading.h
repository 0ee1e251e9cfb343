#pragma once
// Taking one key from the host for an entry: the picture is shown first with
// the cursor in the entry's shape, and the end of redirected input is
// settled here. A request to end the program passes through: the host
// throws it.

#include "console/console.h"
#include "console/key.h"
#include "console/text_screen.h"

namespace korvan {

// Which entry reads: the end of input is settled differently for each.
enum class KeyReader { kLineEditor, kSingleKeyRead };

// Shows the picture with the cursor in `shape` (hidden for a single-key
// read), waits for the next key and returns it.
Key WaitForKey(Console& console, CursorShape shape, KeyReader reader);

// Returns the key of an event already taken from the host, or settles the
// end of the input: it raises 62 in the line editor the first time;
// once it has been met, and at once in a single-key read, the program ends in
// order instead, since a route in force would otherwise bring the program
// back to the menu and to the end of input for ever.
Key KeyOf(Console& console, const KeyEvent& event, KeyReader reader);

}  // namespace korvan
