// Cell text into code page 437: what is stored as it is, what becomes its
// nearest plain form, and the words that tell each change.

#include "convert/cp437_conversion.h"
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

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
        ConversionCase{"NoBreakSpaceAndShades", "\u00A0½▒", "\xFF\xAB\xB1", {}},
        ConversionCase{"GlyphsOfControlCodesTakePlainForms", "Ann ♪ Lee → § 4", "Ann ? Lee -> S 4",
                       {"♪ (code 0Dh, a control code in a list) became ?", "→ (code 1Ah, a control code in a list) became ->",
                        "§ (code 15h, a control code in a list) became S"}},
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

// Every code below 20h and 7Fh, reached from the glyph the screen shows for
// it: the plain form each takes, never the code itself.
TEST(Cp437Conversion, NoGlyphOfAControlCodeIsStoredAsThatCode) {
  const std::array<const char*, 33> plainForms = {"?",  ":)", ":)", "?",  "?",  "?", "?",  "*",  "?",  "o",  "?",
                                                   "?",  "?",  "?",  "?",  "*", ">",  "<",  "|",  "!!", "P",  "S",
                                                   "-",  "|",  "^",  "v",  "->", "<-", "L", "<->", "^", "v", "?"};
  Cp437Conversion conversion;
  for (int code = 1; code <= 32; ++code) {
    const auto byte = static_cast<std::uint8_t>(code == 32 ? 0x7F : code);
    const std::string glyph = Cp437ToUtf8(Text(1, static_cast<char>(byte)));
    const ConvertedText converted = conversion.Convert("a" + glyph + "b");
    EXPECT_EQ(converted.text, std::string("a") + plainForms[static_cast<std::size_t>(code)] + "b") << "code " << int(byte);
    char codeText[8];
    std::snprintf(codeText, sizeof codeText, "%02Xh", byte);
    EXPECT_EQ(converted.changes, std::vector<std::string>{glyph + " (code " + codeText + ", a control code in a list) became " +
                                                          plainForms[static_cast<std::size_t>(code)]})
        << "code " << int(byte);
  }
}

// Whatever a cell holds, no byte of the stored text is a control code:
// every character of the Basic Multilingual Plane and a few beyond.
TEST(Cp437Conversion, NoCharacterBecomesAControlCode) {
  Cp437Conversion conversion;
  std::vector<char32_t> characters;
  for (char32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c >= 0xE000) characters.push_back(c);
  characters.insert(characters.end(), {U'\U0001F600', U'\U00010000', U'\U0010FFFD'});
  // A cell of a few hundred characters at a time, as cells are.
  for (std::size_t from = 0; from < characters.size(); from += 256) {
    std::string cell;
    for (std::size_t i = from; i < std::min(characters.size(), from + 256); ++i) AppendUtf8(characters[i], cell);
    const ConvertedText converted = conversion.Convert(cell);
    for (char c : converted.text) {
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " from the characters from U+" << std::hex
                                                 << static_cast<unsigned>(characters[from]);
    }
  }
}

TEST(Cp437ToUtf8, EveryCodeButTheControlCodesAndTheQuoteComesBackAsItWas) {
  Cp437Conversion conversion;
  for (int code = 0x20; code < 256; ++code) {
    if (code == '"' || code == 0x7F) continue;
    const Text text(1, static_cast<char>(code));
    const ConvertedText back = conversion.Convert(Cp437ToUtf8(text));
    EXPECT_EQ(back.text, text) << "code " << code;
    EXPECT_TRUE(back.changes.empty()) << "code " << code;
  }
}

}  // namespace
}  // namespace korvan
