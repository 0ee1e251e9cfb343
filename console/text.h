#pragma once
// Text in the core is a run of code page 437 bytes, one byte a character.
// Translation to and from Unicode happens only in host/.

#include <string>

namespace korvan {

using Text = std::string;

inline unsigned char CodeAt(const Text& text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

}  // namespace korvan
