// The name-forming rule: typed names to full DOS names, and the names the
// rule refuses.

#include "files/file_name.h"

#include <gtest/gtest.h>

#include "console/run_time_error.h"
#include "tests/files/memory_file_system.h"
#include "tests/files/visible_bytes.h"

namespace korvan {
namespace {

using testing::JoinDosPath;
using testing::VisibleBytes;

const DosPath kCurrent{"HOME", "BOB"};

// The full name, or "error N".
std::string Formed(const Text& typed, const Text& extension = ".lpi", const DosPath& current = kCurrent) {
  try {
    return JoinDosPath(FormFileName(typed, extension, current));
  } catch (const RunTimeError& error) {
    return "error " + std::to_string(error.number);
  }
}

struct NameCase {
  const char* name;
  Text typed;
  std::string formed;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << VisibleBytes(c.typed) << " -> " << c.formed; }

class NameForming : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameForming, FormsTheFullName) {
  EXPECT_EQ(Formed(GetParam().typed), GetParam().formed) << VisibleBytes(GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, NameForming,
    ::testing::Values(
        NameCase{"LowerCase", "smith", "C:\\HOME\\BOB\\SMITH.LPI"},
        NameCase{"UpperCase", "SMITH", "C:\\HOME\\BOB\\SMITH.LPI"},
        NameCase{"MixedCase", "Smith", "C:\\HOME\\BOB\\SMITH.LPI"},
        NameCase{"EightCharacters", "abcdefgh", "C:\\HOME\\BOB\\ABCDEFGH.LPI"},
        NameCase{"NineCharacters", "abcdefghi", "error 64"},
        NameCase{"Dot", "a.b", "error 64"},
        NameCase{"OtherDrive", "a:list", "error 68"},
        NameCase{"OtherDriveRooted", "b:\\x", "error 68"},
        NameCase{"RootedOtherDriveRefusedNameFirst", "b:\\a*b", "error 64"},
        NameCase{"DriveC", "c:list", "C:\\HOME\\BOB\\LIST.LPI"},
        NameCase{"DriveCRooted", "C:\\x", "C:\\X.LPI"},
        NameCase{"OtherDriveLetter", "b:x", "error 68"},
        NameCase{"DeviceCom1", "com1:", "error 68"},
        NameCase{"DeviceLpt1", "lpt1:", "error 68"},
        NameCase{"DeviceMixedCase", "Kybd:x", "error 68"},
        NameCase{"DeviceNameWithoutColon", "lpt1", "C:\\HOME\\BOB\\LPT1.LPI"},
        NameCase{"ParentDirectory", "..\\x", "C:\\HOME\\X.LPI"},
        NameCase{"ThisDirectory", ".\\x", "C:\\HOME\\BOB\\X.LPI"},
        NameCase{"Root", "\\x", "C:\\X.LPI"},
        NameCase{"RootBySlash", "/x", "C:\\X.LPI"},
        NameCase{"SubDirectory", "sub/smith", "C:\\HOME\\BOB\\SUB\\SMITH.LPI"},
        NameCase{"DirectoryOfNineCharacters", "abcdefghijk\\x", "C:\\HOME\\BOB\\ABCDEFGH.IJK\\X.LPI"},
        NameCase{"DirectoryWithEmptyExtension", "sub.\\x", "C:\\HOME\\BOB\\SUB\\X.LPI"},
        NameCase{"AboveTheRoot", "..\\..\\..\\x", "error 64"},
        NameCase{"RootedAboveTheRoot", "\\..\\x", "error 64"},
        NameCase{"ThreeDots", "...\\x", "error 64"},
        NameCase{"CharacterAfterTwoDots", "..x\\y", "error 64"},
        NameCase{"EmptyName", "", "error 64"},
        NameCase{"EmptyBase", "sub\\", "error 64"},
        NameCase{"Star", "a*b", "error 64"},
        NameCase{"QuestionMark", "a?b", "error 64"},
        NameCase{"WildcardInDirectory", "a*\\b", "error 64"},
        NameCase{"WildcardInDirectoryLeftAgain", "a*\\..\\b", "error 64"},
        NameCase{"DoubleQuote", "a\"b", "error 64"},
        NameCase{"Plus", "a+b", "error 64"},
        NameCase{"Comma", "a,b", "error 64"},
        NameCase{"Colon", "ab:c", "error 64"},
        NameCase{"Semicolon", "a;b", "error 64"},
        NameCase{"LessThan", "a<b", "error 64"},
        NameCase{"Equals", "a=b", "error 64"},
        NameCase{"Bracket", "a]b", "error 64"},
        NameCase{"Bar", "a|b", "error 64"},
        NameCase{"ControlCharacter", "a\x1F" "b", "error 64"},
        NameCase{"Delete", "a\x7F" "b", "error 64"},
        NameCase{"CodePageLetter", "caf\x82", "error 64"},
        NameCase{"SpaceKept", "a b", "C:\\HOME\\BOB\\A B.LPI"},
        NameCase{"OtherPunctuationKept", "a-b_c!", "C:\\HOME\\BOB\\A-B_C!.LPI"}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

TEST(NameForming, AppendsTheExtensionInUpperCase) {
  EXPECT_EQ(Formed("home", ".LP1"), "C:\\HOME\\BOB\\HOME.LP1");
  EXPECT_EQ(Formed("home", ".lp1"), "C:\\HOME\\BOB\\HOME.LP1");
}

TEST(NameForming, LimitsTheTypedNameTo129Characters) {
  // "C:" and thirteen "\AAAAAAAA" are 119 characters; the last component
  // makes 129 or 130.
  Text directories;
  for (int i = 0; i < 13; ++i) directories += "\\AAAAAAAA";
  EXPECT_EQ(Formed(directories + "\\XXXXX").size(), 129u);
  EXPECT_EQ(Formed(directories + "\\XXXXXX"), "error 64");
  // Relative names are measured as the user typed them.
  EXPECT_NE(Formed(directories.substr(1) + "\\XXXXX"), "error 64");
  EXPECT_EQ(Formed(directories.substr(1) + "\\XXXXXX"), "error 64");
}

TEST(NameForming, TakesTheCurrentDirectoryAsItStands) {
  // A deep directory, and names the rule would refuse if typed.
  DosPath deep(40, "DIRECTORY");
  deep.push_back("caf\x82");
  deep.push_back("lower case+");
  const DosPath formed = FormFileName("smith", ".lpi", deep);
  ASSERT_EQ(formed.size(), deep.size() + 1);
  EXPECT_EQ(VisibleBytes(formed[40]), VisibleBytes("caf\x82"));
  EXPECT_EQ(formed[41], "lower case+");
  EXPECT_EQ(formed.back(), "SMITH.LPI");
  // Two dots may still take a component of it away.
  EXPECT_EQ(FormFileName("..\\x", ".lpi", deep).size(), deep.size());
}

TEST(NameForming, RaisesTheDeviceErrorBeforeTheNameIsLookedAt) {
  EXPECT_EQ(Formed("lpt2:a*b"), "error 68");
  EXPECT_EQ(Formed("e:a*b"), "error 68");
}

std::string Pattern(const Text& pattern) {
  try {
    const FormedPattern formed = FormPattern(pattern, kCurrent);
    return JoinDosPath(formed.directory) + " " + formed.name;
  } catch (const RunTimeError& error) {
    return "error " + std::to_string(error.number);
  }
}

TEST(PatternForming, AllowsWildcardsInTheLastComponentOnly) {
  EXPECT_EQ(Pattern("*.lp1"), "C:\\HOME\\BOB *.LP1");
  EXPECT_EQ(Pattern("*.LPI"), "C:\\HOME\\BOB *.LPI");
  EXPECT_EQ(Pattern("sub\\h?me.*"), "C:\\HOME\\BOB\\SUB H?ME.*");
  EXPECT_EQ(Pattern("s*\\x.lpi"), "error 64");
  EXPECT_EQ(Pattern("s*\\..\\x.lpi"), "error 64");
  EXPECT_EQ(Pattern("a\"*.lpi"), "error 64");
  EXPECT_EQ(Pattern("lpt1:*.*"), "error 68");
  EXPECT_EQ(Pattern("d:*.lpi"), "error 68");
}

TEST(PatternForming, ListsEveryEntryOfANamedDirectory) {
  EXPECT_EQ(Pattern("\\"), "C:\\ *.*");
  EXPECT_EQ(Pattern("c:sub\\"), "C:\\HOME\\BOB\\SUB *.*");
  EXPECT_EQ(Pattern(".."), "C:\\HOME *.*");
}

TEST(WildcardMatch, FollowsTheDirectoryFormOfNames) {
  struct Match {
    const char* pattern;
    const char* name;
    bool matches;
  };
  for (const Match& m : {Match{"*.LP1", "HOME.LP1", true}, Match{"*.LP1", "home.lp1", true},
                         Match{"*.LP1", "HOME.LPI", false}, Match{"*.LP1", "HOME", false},
                         Match{"*.LPI", "X.LP", false}, Match{"*", "HOME", true},
                         Match{"*", "HOME.LP1", false}, Match{"*.*", "HOME", true},
                         Match{"H*.LP1", "HOME.LP1", true}, Match{"H*.LP1", "OHM.LP1", false},
                         Match{"?OME.LP1", "HOME.LP1", true}, Match{"A?.LP1", "A.LP1", true},
                         Match{"A?.LP1", "ABC.LP1", false}, Match{"*.L*", "X.LPI", true}})
    EXPECT_EQ(MatchesWildcard(m.pattern, m.name), m.matches) << m.pattern << " against " << m.name;
}

TEST(EightDotThree, HoldsOnlyNamesTheRuleCanGiveBack) {
  for (const char* fits : {"HOME.LP1", "smith.lpi", "A", "ABCDEFGH.IJK", "A B.LPI"})
    EXPECT_TRUE(FitsEightDotThree(fits)) << fits;
  for (const char* refused : {"abcdefghi", "abcdefghi.lpi", ".hidden", ".", "a.b.c", "a.lpix", "a.", "",
                              "caf\x82.lpi", "a+b.lpi", "a*.lpi"})
    EXPECT_FALSE(FitsEightDotThree(refused)) << VisibleBytes(refused);
}

}  // namespace
}  // namespace korvan
