// Code page 437 glyphs and typed characters.

#include <gtest/gtest.h>

#include "host/cp437.h"

namespace korvan {
namespace {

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
