#pragma once
// Keyboard entry: the line editor and the three entries built on it.

#include <cstdint>

#include "console/console.h"
#include "console/text.h"

namespace korvan {

enum class FieldKind { kWholeNumber, kTextValue };

struct FieldRequest {
  FieldKind kind = FieldKind::kTextValue;
  bool questionMark = false;       // "? " written before the entry
  bool lineEndAfterEnter = false;  // EndLine after Enter
};

struct FieldValue {
  std::int16_t number = 0;  // for kWholeNumber
  Text text;                // for kTextValue
};

// Edits one line from the cursor until Enter and returns its text (0 to 255
// codes); the cursor is left on the cell of the edit position at Enter, so
// output goes on from there. Ctrl+C and Ctrl+Break end the program with
// "*Break*" and the key wait. At the end of redirected input it raises 62
// the first time and ends the program after that; a terminate request ends
// it with 128 + the signal.
Text LineEditor(Console& console);

// Asks until the typed line forms one value of the kind, with "Redo from
// start" (after "Overflow" or "Type mismatch" for value errors) between tries.
FieldValue FieldEntry(Console& console, const FieldRequest& request);

// A line of free text exactly as typed; the line is ended after Enter.
Text LineEntry(Console& console);

// One key, not shown, as a text of one code (0 for a named key without a
// character and for Ctrl+Break; keys the line editor ignores are not taken).
// At the end of redirected input the program ends.
Text SingleKeyRead(Console& console);

}  // namespace korvan
