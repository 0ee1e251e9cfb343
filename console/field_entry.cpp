#include "console/field_entry.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "console/line_editor.h"
#include "console/run_time_error.h"
#include "console/value_readers.h"

namespace korvan {
namespace {

// Messages begin in column 1 and are shorter than a row, so one PutChar a
// character writes them without a wrap.
void PutText(TextScreen& screen, std::string_view text) {
  for (char c : text) screen.PutChar(static_cast<std::uint8_t>(c));
}

ValueRefusal ReadInto(FieldValue& value, FieldKind kind, const Text& typed) {
  if (kind == FieldKind::kWholeNumber) {
    const WholeNumberReading reading = ReadWholeNumber(typed);
    value.number = reading.value;
    return reading.refusal;
  }
  TextValueReading reading = ReadTextValue(typed);
  value.text = std::move(reading.value);
  return reading.refusal;
}

}  // namespace

FieldValue FieldEntry(Console& console, const FieldRequest& request) {
  TextScreen& screen = console.screen;
  for (;;) {
    // The program's prompt texts are empty: nothing precedes the "? ".
    if (request.questionMark) {
      screen.PutChar('?');
      screen.PutChar(' ');
    }
    const Text typed = LineEditor(console);
    if (request.lineEndAfterEnter) screen.EndLine();
    FieldValue value;
    const ValueRefusal refusal = ReadInto(value, request.kind, typed);
    if (refusal == ValueRefusal::kNone) return value;
    if (refusal == ValueRefusal::kOverflow || refusal == ValueRefusal::kTypeMismatch) {
      screen.EndLine();
      PutText(screen, ErrorMessage(refusal == ValueRefusal::kOverflow ? kOverflow : kTypeMismatch));
    }
    screen.EndLine();
    PutText(screen, "Redo from start");
    screen.EndLine();
  }
}

}  // namespace korvan
