#pragma once
// UTF-8, read one way by everything that reads host text or keys (the key
// decoder, redirected input, host names in code page 437, the CSV bridge,
// the message writer), and written one way.

#include <cstddef>
#include <string>
#include <string_view>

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

// What the bytes at the start of a text make.
struct Utf8Read {
  enum class Kind {
    kCharacter,  // `length` bytes make `character`; an ASCII byte is one by itself
    kInvalid,    // the first `length` bytes begin no character: the byte after
                 // them cannot continue it (length 1 for a byte that begins none)
    kCut,        // the `length` bytes there are begin a character, which needs more
  };
  Kind kind = Kind::kInvalid;
  std::size_t length = 0;
  char32_t character = 0;  // for kCharacter
};

// Precondition: `bytes` is not empty.
inline Utf8Read ReadUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Read::Kind::kCharacter, 1, lead};
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return {Utf8Read::Kind::kInvalid, 1, 0};
  // The bits the lead byte carries.
  char32_t c = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {Utf8Read::Kind::kCut, k, 0};
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (!Utf8Continues(lead, k, b)) return {Utf8Read::Kind::kInvalid, k, 0};
    c = (c << 6) | (b & 0x3Fu);
  }
  return {Utf8Read::Kind::kCharacter, length, c};
}

// Appends the UTF-8 form of `c` (a Unicode scalar value) to `out`.
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace korvan
