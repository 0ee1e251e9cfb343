// Cell text into code page 437: what is stored as it is, what becomes its
// nearest plain form, and the words that tell each change.

#include "convert/cp437_conversion.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

struct ConversionCase {
  const char* name;
  std::string utf8;
  Text cp437;
  std::vector<std::string> changes;
};

class Cp437ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Cp437ConversionTest, StoresOrChangesAndSaysSo) {
  const ConversionCase& c = GetParam();
  Cp437Conversion conversion;
  const ConvertedText converted = conversion.Convert(c.utf8);
  EXPECT_EQ(converted.text, c.cp437);
  EXPECT_EQ(converted.changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp437ConversionTest,
    ::testing::Values(
        ConversionCase{"PlainText", "Ann Lee, 4 Elm Road", "Ann Lee, 4 Elm Road", {}},
        ConversionCase{"LettersCodePage437Has", "Café Müller, Zürich, Straße, Ñandú", "Caf\x82 M\x81ller, Z\x81rich, Stra\xE1" "e, \xA5" "and\xA3", {}},
        ConversionCase{"GlyphsOfControlCodesAndNoBreakSpace", "☺♪◙⌂\u00A0½▒", "\x01\x0D\x0A\x7F\xFF\xAB\xB1", {}},
        ConversionCase{"NearestPlainForm", "Łódź", "L\xA2" "dz", {"Ł became L", "ź became z"}},
        ConversionCase{"PlainFormOfSeveralLetters", "€5 — œuvre", "EUR5 -- oeuvre", {"€ became EUR", "— became --", "œ became oe"}},
        ConversionCase{"CurlyQuotesBecomeApostrophes", "“hi” ‘yo’", "'hi' 'yo'", {"“ became '", "” became '", "‘ became '", "’ became '"}},
        ConversionCase{"DoubleQuote", "Bob \"Buzz\" Lee", "Bob 'Buzz' Lee", {"a double quote became an apostrophe"}},
        ConversionCase{"LineBreaksOfEveryKind", "a\r\nb\nc\rd", "a b c d", {"a line break became a space"}},
        ConversionCase{"Tab", "a\tb", "a b", {"a tab became a space"}},
        ConversionCase{"ControlCharacters", "a\x07" "b\u0085", "ab", {"the control character U+0007 was left out", "the control character U+0085 was left out"}},
        ConversionCase{"NoPlainForm", "😀 中", "? ?", {"😀 has no code page 437 form and became ?", "中 has no code page 437 form and became ?"}},
        ConversionCase{"CombiningAccentThatComposes", "Cafe\u0301 n\u0303", "Caf\x82 \xA4", {}},
        ConversionCase{"CombiningAccentThatDoesNot", "o\u030B e\u0301\u0323", "o \x82", {"o\u030B became o", "e\u0301\u0323 became \xC3\xA9"}},
        ConversionCase{"AccentWithNoLetter", "\u0301a", "a", {"the accent U+0301, with no letter before it, was left out"}},
        ConversionCase{"InvisibleCharacterLeftOut", "a\u200Bb", "ab", {"the character U+200B was left out"}},
        ConversionCase{"EachChangeOnce", "ł ł ł", "l l l", {"ł became l"}}),
    [](const ::testing::TestParamInfo<ConversionCase>& param) { return std::string(param.param.name); });

TEST(Cp437ToUtf8, EveryCodeButZeroAndTheQuoteComesBackAsItWas) {
  Cp437Conversion conversion;
  for (int code = 1; code < 256; ++code) {
    if (code == '"') continue;
    const Text text(1, static_cast<char>(code));
    const ConvertedText back = conversion.Convert(Cp437ToUtf8(text));
    EXPECT_EQ(back.text, text) << "code " << code;
    EXPECT_TRUE(back.changes.empty()) << "code " << code;
  }
}

}  // namespace
}  // namespace korvan
