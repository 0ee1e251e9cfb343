#include "convert/text_input.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "console/text.h"
#include "console/utf8.h"

namespace korvan {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsUtf8Name(const std::string& name) {
  std::string letters;
  for (char c : name)
    if (c != '-' && c != '_') letters += AsciiUpper(c);
  return letters.empty() || letters == "UTF8";
}

std::string ByteNumber(unsigned char byte) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

}  // namespace

bool KnownEncoding(const std::string& encoding) {
  if (IsUtf8Name(encoding)) return true;
  const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == kNoConverter) return false;
  iconv_close(converter);
  return true;
}

TextDecoder::TextDecoder(const std::string& encoding) : encoding_(encoding) {
  if (IsUtf8Name(encoding)) return;
  const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == kNoConverter) {
    problem_ = "unknown character set " + encoding;
    return;
  }
  iconv_ = converter;
}

TextDecoder::~TextDecoder() {
  if (iconv_ != nullptr) iconv_close(static_cast<iconv_t>(iconv_));
}

bool TextDecoder::Decode(std::string_view bytes, std::string& utf8) {
  if (!problem_.empty()) return false;
  return iconv_ == nullptr ? DecodeUtf8(bytes, false, utf8) : Convert(bytes, false, utf8);
}

bool TextDecoder::Finish(std::string& utf8) {
  if (!problem_.empty()) return false;
  if (!(iconv_ == nullptr ? DecodeUtf8({}, true, utf8) : Convert({}, true, utf8))) return false;
  // A text shorter than a byte-order mark.
  if (!started_) utf8 += start_;
  started_ = true;
  start_.clear();
  return true;
}

void TextDecoder::Emit(std::string_view text, std::string& utf8) {
  lines_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (started_) {
    utf8 += text;
    return;
  }
  start_ += text;
  if (start_.size() < kByteOrderMark.size()) return;
  started_ = true;
  utf8.append(start_, start_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  start_.clear();
}

bool TextDecoder::Fail(std::string what) {
  problem_ = "line " + std::to_string(lines_) + ": " + what;
  return false;
}

bool TextDecoder::DecodeUtf8(std::string_view bytes, bool last, std::string& utf8) {
  std::string joined;
  std::string_view text = bytes;
  if (!held_.empty()) {
    joined = held_;
    joined += bytes;
    held_.clear();
    text = joined;
  }
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const Utf8Read read = ReadUtf8(text.substr(i));
    if (read.kind == Utf8Read::Kind::kCut && !last) {
      // Cut by the end of this part: the next one has the rest.
      held_.assign(text.substr(i));
      Emit(text.substr(0, i), utf8);
      return true;
    }
    if (read.kind != Utf8Read::Kind::kCharacter) {
      Emit(text.substr(0, i), utf8);
      return Fail("byte " + ByteNumber(lead) + " is not UTF-8");
    }
    i += read.length;
  }
  Emit(text, utf8);
  return true;
}

bool TextDecoder::Convert(std::string_view bytes, bool last, std::string& utf8) {
  std::string joined = held_;
  joined += bytes;
  held_.clear();
  const auto converter = static_cast<iconv_t>(iconv_);
  // iconv takes its input through a pointer to non-const; it only reads it.
  char* in = joined.data();
  std::size_t inLeft = joined.size();
  std::string out;
  std::size_t used = 0;
  for (;;) {
    // Room for the usual case at once; more when a character set needs it.
    out.resize(used + inLeft * 3 + 16);
    char* next = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
    const int error = errno;
    used = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EINVAL && !last) {
      // A character cut by the end of this part.
      held_.assign(in, inLeft);
      break;
    }
    Emit(std::string_view(out).substr(0, used), utf8);
    return Fail(error == EINVAL ? "the file ends inside a character"
                                : "byte " + ByteNumber(static_cast<unsigned char>(*in)) + " is not " + encoding_);
  }
  if (last) {
    // What a stateful character set may still hold.
    out.resize(used + 64);
    char* next = out.data() + used;
    std::size_t outLeft = 64;
    iconv(converter, nullptr, nullptr, &next, &outLeft);
    used = out.size() - outLeft;
  }
  Emit(std::string_view(out).substr(0, used), utf8);
  return true;
}

}  // namespace korvan
