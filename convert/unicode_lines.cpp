#include "convert/unicode_lines.h"

#include <algorithm>
#include <cstdio>

#include "console/utf8.h"

namespace korvan {
void NoteChange(std::vector<std::string>& changes, std::string change) {
  if (std::find(changes.begin(), changes.end(), change) == changes.end()) changes.push_back(std::move(change));
}

std::string CodeName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

PrintableLine MakePrintable(std::string_view utf8) {
  PrintableLine line;
  line.text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Read read = ReadUtf8(utf8.substr(i));
    const char32_t c = read.character;
    const std::size_t length = std::max<std::size_t>(read.length, 1);
    if (c == '\r' || c == '\n' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      i += c == '\r' && utf8.substr(i + 1).starts_with('\n') ? 2 : length;
      line.text += ' ';
      NoteChange(line.changes, "a line break became a space");
      continue;
    }
    if (c == '\t') {
      ++i;
      line.text += ' ';
      NoteChange(line.changes, "a tab became a space");
      continue;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      i += length;
      NoteChange(line.changes, "the control character " + CodeName(c) + " was left out");
      continue;
    }
    line.text.append(utf8.substr(i, length));
    i += length;
  }
  return line;
}

}  // namespace korvan
