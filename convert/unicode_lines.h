#pragma once
// Outside text (UTF-8) as a line that a printer of Unicode text takes (the
// PDF label printer): every letter kept as written, with only the changes
// that any one printed line needs, each told. No code page 437 here.

#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct PrintableLine {
  std::string text;  // UTF-8 with no control character
  // Each change once, in the order first met, UTF-8.
  std::vector<std::string> changes;
};

// - a line break (CR LF, LF, CR, and U+2028, U+2029, U+0085) and a tab
//   become a space, since a label line is one printed line;
// - every other control character (C0, DEL, C1) is left out.
// Nothing else changes: no Unicode normalisation (a letter and its
// combining accent reach the printer as written, and its text engine sets
// them as one), double quotes and every other character stay.
// Precondition: `utf8` is valid UTF-8.
PrintableLine MakePrintable(std::string_view utf8);

// What both line forms tell of a change: each once, in the order first met.
void NoteChange(std::vector<std::string>& changes, std::string change);
// A character by its number: "U+0007".
std::string CodeName(char32_t c);

}  // namespace korvan
