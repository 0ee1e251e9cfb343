#pragma once
// Text of a spreadsheet cell (UTF-8) as a label line in code page 437, with
// what had to change on the way in words, so that nothing changes silently.

#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"

namespace korvan {

struct ConvertedText {
  Text text;
  // Each change once, in the order first met, such as "ł became l" or "a
  // double quote became an apostrophe"; UTF-8.
  std::vector<std::string> changes;
};

// A character that code page 437 has, as the screen shows it (é, ½, ▒), is
// its code, but never a code below 20h nor 7Fh, which a list cannot hold:
// the glyphs the screen shows for those (☺ ♪ ◙ → • § ⌂ ...) take a plain
// form where one exists (→ becomes ->, • *, § S) or ?. Otherwise:
// - a double quote, which a label file cannot hold, becomes an apostrophe;
// - a line break (CR LF, LF or CR) and a tab become a space, since a label
//   line is one printed line;
// - other control characters are dropped;
// - a letter followed by combining accents takes the accented letter when
//   code page 437 has it (e and U+0301 give é);
// - anything else becomes its nearest plain form by iconv's
//   transliteration (ł becomes l, “ becomes ', € becomes EUR), or ? when it
//   has none.
class Cp437Conversion {
 public:
  Cp437Conversion();
  ~Cp437Conversion();
  Cp437Conversion(const Cp437Conversion&) = delete;
  Cp437Conversion& operator=(const Cp437Conversion&) = delete;

  // Precondition: `utf8` is valid UTF-8.
  ConvertedText Convert(std::string_view utf8);

 private:
  // Code page 437 bytes for one character by transliteration; empty when
  // there are none, "?" when it has no plain form.
  Text Transliterate(std::string_view character);

  void* iconv_;   // iconv_t: UTF-8 to CP437//TRANSLIT
  void* locale_;  // locale_t: C.UTF-8, whose tables transliteration uses; null when missing
};

// Code page 437 text in UTF-8, each code as the glyph the screen shows for
// it (1 is ☺, 13 is ♪, 255 a no-break space), so that every code from 20h
// up but the double quote and 7Fh comes back through Cp437Conversion as it
// was.
std::string Cp437ToUtf8(const Text& text);

}  // namespace korvan
