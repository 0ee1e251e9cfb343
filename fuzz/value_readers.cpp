// The whole-number and text-value readers of the field entry over arbitrary
// typed lines.
//
// Properties: an accepted whole number lies in -32768..32767 and its decimal
// text, and the program's own NumberText of it, read back to it; spaces
// before the line and after it change nothing; a decimal number typed with a
// minus sign in front reads as its negation. An accepted text value holds a
// comma or has spaces at its ends only when it was typed in double quotes,
// is part of what was typed, and reads back to itself when typed again
// (quoted when it must be).

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/text_screen.h"
#include "console/value_readers.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

bool SameReading(const WholeNumberReading& a, const WholeNumberReading& b) {
  return a.refusal == b.refusal && a.value == b.value;
}

bool SameReading(const TextValueReading& a, const TextValueReading& b) {
  return a.refusal == b.refusal && a.value == b.value;
}

void CheckWholeNumber(const Text& typed) {
  const WholeNumberReading reading = ReadWholeNumber(typed);
  KORVAN_CHECK(reading.refusal != ValueRefusal::kNone || reading.value == ReadWholeNumber(typed).value,
               "reading the same line twice gives the same number");
  if (reading.refusal != ValueRefusal::kNone) {
    KORVAN_CHECK(reading.value == 0, "a refused line carries no value");
  } else {
    const int value = reading.value;
    KORVAN_CHECK(value >= -32768 && value <= 32767, "an accepted whole number lies in -32768..32767");
    const WholeNumberReading decimal = ReadWholeNumber(std::to_string(value));
    KORVAN_CHECK(decimal.refusal == ValueRefusal::kNone && decimal.value == reading.value,
                 "the decimal text of an accepted number reads back to it");
    const WholeNumberReading shown = ReadWholeNumber(NumberText(reading.value));
    KORVAN_CHECK(shown.refusal == ValueRefusal::kNone && shown.value == reading.value,
                 "the number as the screen shows it reads back to it");
  }
  KORVAN_CHECK(SameReading(ReadWholeNumber("  " + typed), reading), "spaces before the line change nothing");
  KORVAN_CHECK(SameReading(ReadWholeNumber(typed + "  "), reading), "spaces after the line change nothing");

  // A decimal number (its first character a digit or a point) with a minus
  // in front: the negation, with the same refusal for a type mark or a
  // stray character, and Overflow only where the negation leaves the range.
  const std::size_t start = typed.find_first_not_of(' ');
  if (start != Text::npos && ((typed[start] >= '0' && typed[start] <= '9') || typed[start] == '.')) {
    // Appended, not "-" + Text: GCC 12 at -O3 warns falsely there of an
    // overlapping copy (-Wrestrict).
    const WholeNumberReading negated = ReadWholeNumber(Text("-").append(typed, start));
    if (reading.refusal == ValueRefusal::kNone) {
      KORVAN_CHECK(negated.refusal == ValueRefusal::kNone && negated.value == -reading.value,
                   "a minus in front of an accepted decimal number negates it");
    } else if (reading.refusal == ValueRefusal::kRefused) {
      KORVAN_CHECK(negated.refusal == reading.refusal, "a minus in front keeps the refusal of a stray character");
    } else if (reading.refusal == ValueRefusal::kTypeMismatch) {
      // 32768% fails the range of its mark; -32768% is within it, and then
      // what follows the mark decides.
      KORVAN_CHECK(negated.refusal == reading.refusal || negated.refusal == ValueRefusal::kRefused ||
                       (negated.refusal == ValueRefusal::kNone && negated.value == -32768),
                   "a minus in front keeps a type mismatch, but for -32768");
    } else {
      KORVAN_CHECK(negated.refusal == ValueRefusal::kOverflow || (negated.refusal == ValueRefusal::kNone && negated.value == -32768),
                   "a minus in front of an overflow gives -32768 or an overflow");
    }
  }
}

void CheckTextValue(const Text& typed) {
  const TextValueReading reading = ReadTextValue(typed);
  KORVAN_CHECK(reading.refusal == ValueRefusal::kNone || reading.refusal == ValueRefusal::kRefused,
               "a text value is refused plainly, never with a value error");
  KORVAN_CHECK(SameReading(ReadTextValue("   " + typed), reading), "spaces before the line change nothing");
  if (reading.refusal != ValueRefusal::kNone) {
    KORVAN_CHECK(reading.value.empty(), "a refused line carries no value");
    return;
  }
  const Text& value = reading.value;
  KORVAN_CHECK(typed.find(value) != Text::npos, "an accepted value is part of what was typed");
  const std::size_t start = typed.find_first_not_of(' ');
  const bool quoted = start != Text::npos && typed[start] == '"';
  if (!quoted) {
    KORVAN_CHECK(value.find(',') == Text::npos, "a value holds a comma only when it was quoted");
    KORVAN_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '),
                 "a value has spaces at its ends only when it was quoted");
    KORVAN_CHECK(SameReading(ReadTextValue(typed + "   "), reading), "spaces after an unquoted line change nothing");
    KORVAN_CHECK(SameReading(ReadTextValue(value), reading), "an unquoted value typed again reads as itself");
  } else {
    KORVAN_CHECK(value.find('"') == Text::npos, "a quoted value ends at the next double quote");
  }
  if (value.find('"') == Text::npos) {
    const TextValueReading requoted = ReadTextValue("\"" + value + "\"");
    KORVAN_CHECK(requoted.refusal == ValueRefusal::kNone && requoted.value == value,
                 "a value without double quotes, typed in quotes, reads as itself");
  }
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvan::fuzz::Bytes in(data, size);
  const korvan::Text typed = in.Rest();
  korvan::CheckWholeNumber(typed);
  korvan::CheckTextValue(typed);
  return 0;
}
