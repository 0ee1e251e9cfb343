#pragma once
// The bytes of a CSV file as UTF-8 text: another character set turned into
// UTF-8 through iconv, a leading byte-order mark dropped, and the whole text
// checked, so that nothing later meets a broken character.

#include <optional>
#include <string>

namespace korvan {

struct DecodedText {
  std::string utf8;
  // Empty when the text is good; otherwise what is wrong with it, in words,
  // with its line ("line 7: byte E9 is not UTF-8").
  std::string problem;
};

// True when iconv knows the character set `encoding`, such as WINDOWS-1252.
bool KnownEncoding(const std::string& encoding);

// `encoding` empty, or any spelling of UTF-8, takes the bytes as UTF-8.
DecodedText DecodeText(const std::string& bytes, const std::string& encoding);

}  // namespace korvan
