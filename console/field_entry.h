#pragma once
// The field entry: a line typed with the line editor, read as one value of
// a kind (a whole number or a text), asked again until it is one.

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

// Asks until the typed line forms one value of the kind, with "Redo from
// start" (after "Overflow" or "Type mismatch" for value errors) between tries.
FieldValue FieldEntry(Console& console, const FieldRequest& request);

}  // namespace korvan
