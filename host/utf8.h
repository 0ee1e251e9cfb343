#pragma once
// The shape of UTF-8, shared by everything that reads host text or keys.

#include <cstddef>

namespace korvan {

// The length of the UTF-8 character that `lead` begins, 0 for a byte that
// begins none.
inline std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `b` may stand at place `k` (1-based after the lead) of the
// character begun by `lead`: overlong forms and surrogates are not UTF-8.
inline bool Utf8Continues(unsigned char lead, std::size_t k, unsigned char b) {
  unsigned char low = 0x80, high = 0xBF;
  if (k == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return b >= low && b <= high;
}

// The bits the lead byte of a character of `length` bytes carries.
inline char32_t Utf8LeadBits(unsigned char lead, std::size_t length) {
  return lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
}

}  // namespace korvan
