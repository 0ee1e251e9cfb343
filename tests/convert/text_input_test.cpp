// The CSV file's bytes as UTF-8 a part at a time: the same text, and the same
// fault on the same line, wherever the parts end, inside a character or a
// byte-order mark too.

#include "convert/text_input.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

struct Decoded {
  std::string text;
  std::string problem;
};

// Fed in parts of `part` bytes.
Decoded DecodeInParts(const std::string& bytes, const std::string& encoding, std::size_t part) {
  TextDecoder decoder(encoding);
  Decoded decoded;
  for (std::size_t at = 0; at < bytes.size(); at += part) {
    if (!decoder.Decode(std::string_view(bytes).substr(at, part), decoded.text)) {
      decoded.problem = decoder.problem();
      return decoded;
    }
  }
  if (!decoder.Finish(decoded.text)) decoded.problem = decoder.problem();
  return decoded;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string encoding;
  std::string text;     // when good
  std::string problem;  // else
};

class TextDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextDecoderTest, GivesTheSameWhereverThePartsEnd) {
  const DecodeCase& c = GetParam();
  for (std::size_t part : {c.bytes.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
    SCOPED_TRACE("parts of " + std::to_string(part));
    const Decoded decoded = DecodeInParts(c.bytes, c.encoding, part);
    EXPECT_EQ(decoded.problem, c.problem);
    if (c.problem.empty()) {
      EXPECT_EQ(decoded.text, c.text);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextDecoderTest,
    ::testing::Values(
        DecodeCase{"Utf8OfEveryLength", "a\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z", "", "a\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z", ""},
        DecodeCase{"ByteOrderMarkDropped", "\xEF\xBB\xBF" "Ann,\xC3\xA9\n", "UTF-8", "Ann,\xC3\xA9\n", ""},
        DecodeCase{"AByteOrderMarkLaterIsText", "a\xEF\xBB\xBF", "", "a\xEF\xBB\xBF", ""},
        DecodeCase{"ShorterThanAByteOrderMark", "\xEF\xBB", "", "", "line 1: byte EF is not UTF-8"},
        DecodeCase{"TwoBytes", "ab", "", "ab", ""},
        DecodeCase{"BrokenOnItsLine", "Ann\nBob\nZo\xEB,x\n", "", "", "line 3: byte EB is not UTF-8"},
        DecodeCase{"ASurrogateIsBroken", "a\n\xED\xA0\x80", "", "", "line 2: byte ED is not UTF-8"},
        DecodeCase{"EndsInsideACharacter", "a\n\xE2\x82", "", "", "line 2: byte E2 is not UTF-8"},
        DecodeCase{"Windows1252", "Caf\xE9\n\x80", "WINDOWS-1252", "Caf\xC3\xA9\n\xE2\x82\xAC", ""},
        DecodeCase{"Utf16WithItsMark", std::string("\xFF\xFE" "A\0\n\0\xE9\0", 8), "UTF-16LE", "A\n\xC3\xA9", ""},
        DecodeCase{"Utf16EndsInsideACharacter", std::string("A\0\n\0B", 5), "UTF-16LE", "", "line 2: the file ends inside a character"},
        DecodeCase{"NotItsCharacterSet", "ok\n\x81", "WINDOWS-1252", "", "line 2: byte 81 is not WINDOWS-1252"}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan
