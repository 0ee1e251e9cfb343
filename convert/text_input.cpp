#include "convert/text_input.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/utf8.h"

namespace korvan {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsUtf8Name(std::string name) {
  std::string letters;
  for (char c : name)
    if (c != '-' && c != '_') letters += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return letters.empty() || letters == "UTF8";
}

std::size_t LineOf(std::string_view text, std::size_t end) {
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n')) + 1;
}

std::string ByteNumber(unsigned char byte) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

// Where the text first breaks UTF-8, or npos.
std::size_t FirstBrokenByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    if (length == 0 || i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k)
      if (!Utf8Continues(lead, k, static_cast<unsigned char>(text[i + k]))) return i;
    i += length;
  }
  return std::string_view::npos;
}

class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool KnownEncoding(const std::string& encoding) {
  if (IsUtf8Name(encoding)) return true;
  return Converter(encoding).ok();
}

DecodedText DecodeText(const std::string& bytes, const std::string& encoding) {
  DecodedText decoded;
  if (IsUtf8Name(encoding)) {
    decoded.utf8 = bytes;
    const std::size_t broken = FirstBrokenByte(decoded.utf8);
    if (broken != std::string_view::npos)
      decoded.problem = "line " + std::to_string(LineOf(decoded.utf8, broken)) + ": byte " +
                        ByteNumber(static_cast<unsigned char>(decoded.utf8[broken])) + " is not UTF-8";
  } else {
    Converter converter(encoding);
    if (!converter.ok()) {
      decoded.problem = "unknown character set " + encoding;
      return decoded;
    }
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    for (;;) {
      // Room for the usual case at once; more when a character set needs it.
      decoded.utf8.resize(used + inLeft * 3 + 16);
      char* out = decoded.utf8.data() + used;
      std::size_t outLeft = decoded.utf8.size() - used;
      const std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
      const int error = errno;
      used = decoded.utf8.size() - outLeft;
      if (result != static_cast<std::size_t>(-1)) {
        // Flush what a stateful character set may still hold.
        decoded.utf8.resize(used + 16);
        out = decoded.utf8.data() + used;
        outLeft = 16;
        iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
        used = decoded.utf8.size() - outLeft;
        break;
      }
      if (error == E2BIG) continue;
      decoded.utf8.resize(used);
      const std::string what = error == EINVAL ? "the file ends inside a character"
                                               : "byte " + ByteNumber(static_cast<unsigned char>(*in)) + " is not " + encoding;
      decoded.problem = "line " + std::to_string(LineOf(decoded.utf8, used)) + ": " + what;
      return decoded;
    }
    decoded.utf8.resize(used);
  }
  if (decoded.problem.empty() && decoded.utf8.starts_with(kByteOrderMark)) decoded.utf8.erase(0, kByteOrderMark.size());
  return decoded;
}

}  // namespace korvan
