#include "console/value_readers.h"

#include <cstddef>
#include <string>

namespace korvan {
namespace {

constexpr long kSmallest = -32768;
constexpr long kLargest = 32767;
// An exponent this large already puts any non-zero mantissa of up to 255
// digits far outside the range, so larger ones need not be counted.
constexpr long long kExponentCap = 1000000;

bool InRange(long long value) { return value >= kSmallest && value <= kLargest; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsTypeMark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

int DigitIn(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') digit = c - '0';
  else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  return digit < base ? digit : -1;
}

bool OnlySpacesFrom(const Text& text, std::size_t i) {
  return text.find_first_not_of(' ', i) == Text::npos;
}

// The rest of the line after the number and its type mark (steps 4 to 7 of
// the rules): the mark's condition, then stray characters, then the range.
WholeNumberReading Settle(const Text& text, std::size_t i, long long value, bool readable, bool fractional) {
  WholeNumberReading reading;
  if (i < text.size() && IsTypeMark(text[i])) {
    const char mark = text[i++];
    const bool satisfied = mark == '%' ? !fractional && readable && InRange(value)
                         : mark == '&' ? !fractional
                                       : true;
    if (!satisfied) {
      reading.refusal = ValueRefusal::kTypeMismatch;
      return reading;
    }
  }
  if (!OnlySpacesFrom(text, i)) {
    reading.refusal = ValueRefusal::kRefused;
  } else if (!readable || !InRange(value)) {
    reading.refusal = ValueRefusal::kOverflow;
  } else {
    reading.value = static_cast<std::int16_t>(value);
  }
  return reading;
}

// After "&": H for base 16, O or anything else for base 8; no spaces among
// the digits. A 16-bit pattern is two's complement; a longer one is read as
// a signed 32-bit pattern.
WholeNumberReading ReadBased(const Text& text, std::size_t i) {
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  unsigned long long pattern = 0;
  bool readable = true;
  for (int digit; i < text.size() && (digit = DigitIn(text[i], base)) >= 0; ++i) {
    if (!readable) continue;
    pattern = pattern * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (pattern > 0xFFFFFFFFULL) readable = false;
  }
  long long value = 0;
  if (pattern <= 0xFFFF) {
    value = pattern >= 0x8000 ? static_cast<long long>(pattern) - 0x10000 : static_cast<long long>(pattern);
  } else {
    value = pattern >= 0x80000000ULL ? static_cast<long long>(pattern) - 0x100000000LL : static_cast<long long>(pattern);
  }
  return Settle(text, i, value, readable, false);
}

// The magnitude digits × 10^scale rounded to a whole number, halves to the
// even neighbour, decided on the digits themselves so that no binary
// fraction blurs a half. False when it is far too large for 16 bits.
bool RoundDecimal(const std::string& allDigits, long long scale, long long& magnitude) {
  const std::size_t first = allDigits.find_first_not_of('0');
  magnitude = 0;
  if (first == std::string::npos) return true;
  const std::string digits = allDigits.substr(first);
  const long long length = static_cast<long long>(digits.size());
  const long long wholeLength = length + scale;  // digits before the point
  if (wholeLength > 6) return false;
  if (scale >= 0) {
    magnitude = std::stoll(digits + std::string(static_cast<std::size_t>(scale), '0'));
    return true;
  }
  std::string fraction = digits;
  if (wholeLength > 0) {
    magnitude = std::stoll(digits.substr(0, static_cast<std::size_t>(wholeLength)));
    fraction = digits.substr(static_cast<std::size_t>(wholeLength));
  } else if (wholeLength < 0) {
    return true;  // below 0.1: rounds to 0
  }
  bool up = fraction[0] > '5';
  if (fraction[0] == '5') {
    const bool beyondHalf = fraction.find_first_not_of('0', 1) != std::string::npos;
    up = beyondHalf || magnitude % 2 == 1;
  }
  if (up) ++magnitude;
  return true;
}

// Sign, digits, point and digits, exponent: spaces anywhere among them are
// skipped, and before the type mark too.
WholeNumberReading ReadDecimal(const Text& text, std::size_t i) {
  auto next = [&]() {
    while (i < text.size() && text[i] == ' ') ++i;
    return i < text.size() ? text[i] : '\0';
  };
  bool negative = false;
  if (char c = next(); c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  std::string digits;
  long long fractionDigits = 0;
  bool fractional = false;
  for (; IsDecimalDigit(next()); ++i) digits += text[i];
  if (next() == '.') {
    fractional = true;
    for (++i; IsDecimalDigit(next()); ++i) {
      digits += text[i];
      ++fractionDigits;
    }
  }
  long long exponent = 0;
  if (char c = next(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    fractional = true;  // for the type marks, an exponent counts as a point does
    ++i;
    bool exponentNegative = false;
    if (char s = next(); s == '+' || s == '-') {
      exponentNegative = s == '-';
      ++i;
    }
    for (; IsDecimalDigit(next()); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  long long magnitude = 0;
  const bool readable = RoundDecimal(digits, exponent - fractionDigits, magnitude);
  next();  // spaces before the type mark
  return Settle(text, i, negative ? -magnitude : magnitude, readable, fractional);
}

}  // namespace

WholeNumberReading ReadWholeNumber(const Text& typed) {
  const std::size_t start = typed.find_first_not_of(' ');
  if (start == Text::npos) return {};
  if (typed[start] == '&') return ReadBased(typed, start + 1);
  return ReadDecimal(typed, start);
}

TextValueReading ReadTextValue(const Text& typed) {
  TextValueReading reading;
  const std::size_t start = typed.find_first_not_of(' ');
  if (start == Text::npos) return reading;
  if (typed[start] == '"') {
    const std::size_t closing = typed.find('"', start + 1);
    if (closing == Text::npos) {
      reading.value = typed.substr(start + 1);
    } else {
      reading.value = typed.substr(start + 1, closing - start - 1);
      if (!OnlySpacesFrom(typed, closing + 1)) reading = {{}, ValueRefusal::kRefused};
    }
    return reading;
  }
  if (typed.find(',', start) != Text::npos) return {{}, ValueRefusal::kRefused};
  reading.value = typed.substr(start, typed.find_last_not_of(' ') + 1 - start);
  return reading;
}

}  // namespace korvan
