// Messages as they leave the program: outside text can never act on the
// terminal, and what is plain text passes as it is.

#include "console/message_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace korvan {
namespace {

struct Shown {
  const char* name;
  std::string bytes;
  std::string shown;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.name; }

class MessageTextCases : public ::testing::TestWithParam<Shown> {};

TEST_P(MessageTextCases, ShowEveryControlAndEveryBadByteAsHex) { EXPECT_EQ(MessageText(GetParam().bytes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, MessageTextCases,
    ::testing::Values(Shown{"PlainAscii", "SMITH.LPI: No such file", "SMITH.LPI: No such file"},
                      Shown{"Utf8Letters", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x93\xAE", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x93\xAE"},
                      Shown{"EscapeAndBell", "\x1B]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},
                      Shown{"TabAndLineEnds", "a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
                      Shown{"NulAndDelete", std::string("a\0b\x7F", 4), "a\\x00b\\x7f"},
                      // U+009B is the one-character CSI; U+0085 a line end to some terminals.
                      Shown{"C1Controls", "\xC2\x9B" "2J \xC2\x85 \xC2\x80 \xC2\x9F \xC2\xA0", "\\xc2\\x9b2J \\xc2\\x85 \\xc2\\x80 \\xc2\\x9f \xC2\xA0"},
                      Shown{"ByteThatBeginsNothing", "a\x9B" "b\xFF", "a\\x9bb\\xff"},
                      Shown{"CharacterCutShort", "a\xE2\x86", "a\\xe2\\x86"},
                      Shown{"LeadFollowedByAscii", "\xC3" "A", "\\xc3A"},
                      Shown{"OverlongSlash", "\xC0\xAF", "\\xc0\\xaf"},
                      Shown{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MessageLine, ShowsThePrefixAndTheTextAndEndsWithTheOnlyLineEnd) {
  EXPECT_EQ(MessageLine("list \x1B[2J\nX"), "korvan: list \\x1b[2J\\x0aX\n");
  EXPECT_EQ(MessageLine("", "korvan: import: "), "korvan: import: \n");
}

TEST(MessageWriter, WritesEachLineWithItsPrefixAndGoesOnIndented) {
  std::ostringstream out;
  MessageWriter writer(out, "korvan: export: ");
  writer.Line("SMITH.LPI: \x07");
  writer.Continued("lp: \x1B[31mred");
  EXPECT_EQ(out.str(), "korvan: export: SMITH.LPI: \\x07\n  lp: \\x1b[31mred\n");
}

}  // namespace
}  // namespace korvan
