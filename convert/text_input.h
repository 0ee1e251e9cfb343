#pragma once
// The bytes of a CSV file as UTF-8 text, a part at a time as they are read:
// another character set turned into UTF-8 through iconv, a leading
// byte-order mark dropped, and every character checked, so that nothing
// later meets a broken one. A character cut by the end of a part is kept
// back until the next part completes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

// True when iconv knows the character set `encoding`, such as WINDOWS-1252.
bool KnownEncoding(const std::string& encoding);

class TextDecoder {
 public:
  // `encoding` empty, or any spelling of UTF-8, takes the bytes as UTF-8.
  // Precondition: KnownEncoding(encoding).
  explicit TextDecoder(const std::string& encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Appends the text of the next `bytes` of the file to `utf8`. False when
  // they break the character set; problem() then tells where, and the
  // decoder is not to be used further.
  bool Decode(std::string_view bytes, std::string& utf8);
  // The end of the file: false when it ends inside a character.
  bool Finish(std::string& utf8);

  // Empty while the text is good; otherwise what is wrong with it, in
  // words, with its line ("line 7: byte E9 is not UTF-8").
  const std::string& problem() const { return problem_; }

 private:
  bool DecodeUtf8(std::string_view bytes, bool last, std::string& utf8);
  bool Convert(std::string_view bytes, bool last, std::string& utf8);
  void Emit(std::string_view text, std::string& utf8);
  bool Fail(std::string what);

  std::string encoding_;
  void* iconv_ = nullptr;  // iconv_t from encoding_ to UTF-8; null for UTF-8 itself
  std::string held_;       // the start of a character the last part cut off
  std::string start_;      // the first bytes of the text, until a byte-order mark is ruled in or out
  bool started_ = false;   // start_ has been decided
  std::size_t lines_ = 1;  // the line the text has reached
  std::string problem_;
};

}  // namespace korvan
