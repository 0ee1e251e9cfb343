#include "console/value_readers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvan {

void PrintTo(ValueRefusal refusal, std::ostream* out) {
  switch (refusal) {
    case ValueRefusal::kNone: *out << "accepted"; break;
    case ValueRefusal::kRefused: *out << "refused"; break;
    case ValueRefusal::kOverflow: *out << "Overflow"; break;
    case ValueRefusal::kTypeMismatch: *out << "Type mismatch"; break;
  }
}

namespace {

struct NumberCase {
  Text typed;
  int value;
  ValueRefusal refusal = ValueRefusal::kNone;
};

constexpr auto kRefused = ValueRefusal::kRefused;
constexpr auto kOverflow = ValueRefusal::kOverflow;
constexpr auto kMismatch = ValueRefusal::kTypeMismatch;

TEST(WholeNumberReading, FollowsTheRules) {
  const NumberCase cases[] = {
      // The menu selections of the rules' examples.
      {"3", 3}, {" 3 ", 3}, {"3.4", 3}, {"4.5", 4}, {"5.5", 6}, {"", 0}, {"1 2", 12},
      {"&H3", 3}, {"3%", 3}, {"2E0", 2}, {"&10", 8},
      {"abc", 0, kRefused}, {"3x", 0, kRefused}, {"1,2", 0, kRefused},
      {"32768", 0, kOverflow}, {"-32769", 0, kOverflow}, {"1E9", 0, kOverflow},
      {"1.5%", 0, kMismatch}, {"-32768", -32768}, {"32767", 32767}, {"&HFFFF", -1},
      // Spaces: leading, only spaces, anywhere inside a decimal number.
      {"     ", 0}, {"- 5", -5}, {"+7", 7}, {"1 . 5", 2}, {"1 E 2", 100}, {"-", 0}, {".", 0},
      // Halves go to the even neighbour, on the exact digits.
      {"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-3.5", -4},
      {".5", 0}, {"2.50000000000000000001", 3}, {"0.49999999999999999999", 0}, {"0.05", 0},
      {"32767.4", 32767}, {"32767.5", 0, kOverflow}, {"-32768.5", -32768}, {"-32768.6", 0, kOverflow},
      // Exponents, E or D in either case, signed.
      {"25E-1", 2}, {"35d-1", 4}, {"1.5E1", 15}, {"3.2767e4", 32767}, {"1D", 1}, {"1E99999999999", 0, kOverflow},
      {"1E-99999999999", 0}, {"0E99999", 0}, {"123456789012345678901234567890", 0, kOverflow},
      // Base 16 and base 8: 16-bit patterns are two's complement, longer
      // ones 32-bit patterns that must lie in range.
      {"&h7fff", 32767}, {"&H8000", -32768}, {"&HaBc", 2748}, {"&o17", 15}, {"&O777", 511}, {"&", 0},
      {"&H", 0}, {"&177777", -1}, {"&H10000", 0, kOverflow}, {"&HFFFFFFFF", -1}, {"&HFFFF8000", -32768},
      {"&HFFFF7FFF", 0, kOverflow}, {"&H100000000", 0, kOverflow}, {"&H0000000000001", 1},
      {"&8", 0, kRefused}, {"&H 3", 0, kRefused}, {"&HG", 0, kRefused}, {" &H3  ", 3},
      // Type marks: % needs a whole number in range, & a whole number; ! and
      // # ask nothing. Spaces before the mark only after a decimal number.
      {"2.0%", 0, kMismatch}, {"2E0%", 0, kMismatch}, {"32768%", 0, kMismatch}, {"-32768%", -32768},
      {"3&", 3}, {"3.5&", 0, kMismatch}, {"40000&", 0, kOverflow}, {"3.5!", 4}, {"3.5#", 4},
      {"3 %", 3}, {"3% ", 3}, {"3%%", 0, kRefused}, {"&H3%", 3}, {"&HFFFF%", -1}, {"&H3 %", 0, kRefused},
      {"&H10000%", 0, kMismatch}, {"&H10000&", 0, kOverflow},
      // A mark's refusal comes before stray characters; stray characters
      // come before the range.
      {"1.5%x", 0, kMismatch}, {"32768x", 0, kRefused}, {"3 4x", 0, kRefused}, {"\"3\"", 0, kRefused},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    const WholeNumberReading reading = ReadWholeNumber(c.typed);
    EXPECT_EQ(reading.refusal, c.refusal);
    if (c.refusal == ValueRefusal::kNone) {
      EXPECT_EQ(reading.value, c.value);
    }
  }
}

struct TextCase {
  Text typed;
  Text value;
  ValueRefusal refusal = ValueRefusal::kNone;
};

TEST(TextValueReading, FollowsTheRules) {
  const TextCase cases[] = {
      {"  abc  ", "abc"},
      {"Smith", "Smith"},
      {"ab,cd", "", kRefused},
      {"Smith, John", "", kRefused},
      {"abc,", "", kRefused},
      {"\"ab,cd\"", "ab,cd"},
      {"\"ab", "ab"},
      {"  \" a, b \"  ", " a, b "},
      {"\"ab\"c", "", kRefused},
      {"\"ab\",", "", kRefused},
      {"\"\"", ""},
      {"", ""},
      {"    ", ""},
      {"a\"b\"", "a\"b\""},
      {"a  b ", "a  b"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    const TextValueReading reading = ReadTextValue(c.typed);
    EXPECT_EQ(reading.refusal, c.refusal);
    if (c.refusal == ValueRefusal::kNone) {
      EXPECT_EQ(reading.value, c.value);
    }
  }
}

}  // namespace
}  // namespace korvan
