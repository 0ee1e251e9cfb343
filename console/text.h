#pragma once
// Text in the core is a run of code page 437 bytes, one byte a character.
// Translation to and from Unicode happens only outside the core, through
// the one table of codepage/: in host/ (keys, the screen, host names),
// pdf/ (the printer's glyphs) and convert/ (files from elsewhere).

#include <string>

namespace korvan {

using Text = std::string;

inline unsigned char CodeAt(const Text& text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

// The ASCII upper case of a code (char, unsigned char or char32_t): a to z
// become A to Z, every other code stays as it is, code page 437's own
// letters among them, as DOS leaves them in file names.
template <typename Code>
constexpr Code AsciiUpper(Code code) {
  return code >= Code{'a'} && code <= Code{'z'} ? static_cast<Code>(code - (Code{'a'} - Code{'A'})) : code;
}

inline Text AsciiUpper(Text text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

}  // namespace korvan
