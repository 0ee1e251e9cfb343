// Code page 437 glyphs and typed characters.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "codepage/cp437.h"

namespace korvan {
namespace {

// The glyph of every code, from sources other than the table itself:
// glibc's iconv for the characters code page 437 shares with the world's
// character sets (20h to 7Eh, 80h to FFh), and the PC's own glyphs for the
// codes that iconv takes for controls.
char32_t IconvGlyph(std::uint8_t code) {
  iconv_t convert = iconv_open("UTF-32LE", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  std::size_t left = 1, room = sizeof out;
  const std::size_t done = iconv(convert, &from, &left, &to, &room);
  iconv_close(convert);
  if (done == static_cast<std::size_t>(-1)) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

constexpr char32_t kPcGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

TEST(Cp437, EveryCodeHasTheGlyphOfThePc) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto byte = static_cast<std::uint8_t>(code);
    char32_t expected = code < 0x20 ? kPcGlyphs[code] : code == 0x7F ? U'\u2302' : IconvGlyph(byte);
    ASSERT_NE(expected, 0u) << "iconv has no CP437";
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(byte)), static_cast<std::uint32_t>(expected));
  }
}

TEST(Cp437, EveryCodeHasAGlyphThatTypesBackToIt) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(UnicodeToCp437(glyph), code);
  }
}

TEST(Cp437, GlyphsOfTheSpecialCodes) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(177), U'\u2592');
  EXPECT_EQ(Cp437ToUnicode(130), U'\u00E9');
  EXPECT_EQ(Cp437ToUnicode(255), U'\u00A0');
  std::string utf8;
  AppendGlyphUtf8(177, utf8);
  EXPECT_EQ(utf8, "\xE2\x96\x92");
}

TEST(Cp437, TypedCharactersWithoutACodeGiveNothing) {
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u4E2D'), std::nullopt);
}

TEST(Cp437, HostTextInCodePage437) {
  EXPECT_EQ(Utf8ToCp437("caf\xC3\xA9"), "caf\x82");
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");
  // A byte that is not UTF-8 is taken as its code page 437 code.
  EXPECT_EQ(Utf8ToCp437("a\x82z"), "a\x82z");
}

}  // namespace
}  // namespace korvan
