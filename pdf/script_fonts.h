#pragma once
// Which Debian package has a font for a character's script, for the note
// that tells a character no installed font can show. The table holds what
// was read from the packages' own file lists (dpkg -L): fonts-noto-core's
// NotoSans<Script> and NotoSerif<Script> faces, fonts-noto-cjk's Noto Sans
// CJK for Chinese, Japanese and Korean.

#include <string_view>

namespace korvan {

struct ScriptFont {
  std::string_view script;   // its English name, such as "Devanagari"; empty when unknown
  std::string_view package;  // empty when no package known here has a font for it
};

ScriptFont ScriptFontOf(char32_t character);

}  // namespace korvan
