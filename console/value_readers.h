#pragma once
// Reading a typed line as one value: a whole number or a text. These are the
// rules of the field entry; they touch no screen, so they can be checked on
// their own.

#include <cstdint>

#include "console/text.h"

namespace korvan {

// Why a typed line forms no value. A value error brings its own message
// ("Overflow", "Type mismatch") before "Redo from start"; a plain refusal
// brings none.
enum class ValueRefusal {
  kNone,
  kRefused,       // not of the form, or something after the value
  kOverflow,      // outside -32768 to 32767, or too large to be read at all
  kTypeMismatch,  // a type mark the number does not satisfy
};

struct WholeNumberReading {
  std::int16_t value = 0;
  ValueRefusal refusal = ValueRefusal::kNone;
};

struct TextValueReading {
  Text value;
  ValueRefusal refusal = ValueRefusal::kNone;
};

// Decimal with spaces skipped inside, exponents E or D, &H hexadecimal, &O
// or & octal, type marks % & ! #, halves rounded to even. Empty gives 0.
WholeNumberReading ReadWholeNumber(const Text& typed);

// Leading spaces skipped; a quoted value up to the next double quote, else up
// to the end with trailing spaces removed. A comma asks for a second value
// and refuses the line.
TextValueReading ReadTextValue(const Text& typed);

}  // namespace korvan
