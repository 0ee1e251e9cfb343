#pragma once
// Code page 437 and Unicode: the glyph of each of the 256 codes, and the code
// of a typed Unicode character.

#include <cstdint>
#include <optional>
#include <string>

namespace korvan {

// The glyph shown for a code: 0 shows as a space, 255 as a no-break space.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code of a character, or nothing when code page 437 has none. Code 0 is
// never given.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// UTF-8 for a code's glyph, appended to `out`.
void AppendGlyphUtf8(std::uint8_t code, std::string& out);

// Host text (UTF-8) in code page 437; '?' for what has no code, and bytes that
// are not valid UTF-8 are taken as code page 437 codes.
std::string Utf8ToCp437(const std::string& utf8);

}  // namespace korvan
