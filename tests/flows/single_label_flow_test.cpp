// Menu choice 1: typing one label, saving it, printing copies.

#include <gtest/gtest.h>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

const std::string kAnnLee = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";

class SingleLabelFlow : public FlowTest {
 protected:
  // Choice 1 and the five lines of the first example label.
  ScriptedKeys& TypeAnnLee() { return keys.Type("1\rAnn Lee\r4 Elm Road\rOakdale, OH\r\r\r"); }
  void ExpectForm(const TextScreen& s, const std::vector<std::string>& lines) {
    EXPECT_EQ(RowText(s, 5), Pad(" Enter information just as it will appear on the label."));
    EXPECT_EQ(RowText(s, 6), Pad("If nothing is to be printed on a line, just press <enter>."));
    for (int n = 1; n <= 5; ++n) {
      const int row = 11 + n;
      EXPECT_EQ(RowText(s, row, 1, 23), std::string(14, ' ') + "Line # " + std::to_string(n) + " ") << "row " << row;
      EXPECT_TRUE(RowHasAttribute(s, row, 1, 23, Colours(15, 0)));
      EXPECT_TRUE(RowHasAttribute(s, row, 24, 58, Colours(0, 15))) << "row " << row;
      EXPECT_TRUE(RowHasAttribute(s, row, 59, 80, Colours(15, 0))) << "row " << row;
      EXPECT_EQ(RowText(s, row, 24, 35), Pad(lines[static_cast<std::size_t>(n - 1)], 35));
    }
  }
};

TEST_F(SingleLabelFlow, TheTypicalRequestPrintsThreeCopies) {
  TypeAnnLee().Then([&] {
    ExpectForm(Shown(), {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""});
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Is all the information correct? Y/N "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 56, Colours(15, 1)));
  });
  keys.Type("Y").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Save this label? Y/N "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 41, Colours(15, 1)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 42, 59, Colours(15, 0)));
  });
  keys.Type("N").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Print how many? "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 36, Colours(15, 4)));
    EXPECT_EQ(Shown().Column(), 37);
  });
  keys.Type("3\r").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Press any key when the printer is ready. "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 61, Colours(15, 5)));
    EXPECT_TRUE(fake.printer.bytes.empty());
  });
  keys.Type(" ").Then([&] { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); }).Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, kAnnLee + kAnnLee + kAnnLee);
  // The last progress text, over the cleared columns 10-69.
  EXPECT_EQ(RowText(fake.display.shownSoon, 22), Pad(std::string(29, ' ') + "Printing # 3 of  3 "));
  ExpectForm(fake.display.shownSoon, {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""});
}

TEST_F(SingleLabelFlow, SavingAsHomeWritesHomeLp1ThenPrints) {
  TypeAnnLee().Type("YY").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad(std::string(9, ' ') + " Enter Name using 8 or fewer letters ? "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 10, 46, Colours(15, 4)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 47, 48, Colours(15, 1)));
    EXPECT_EQ(Shown().Column(), 49);
  });
  keys.Type("home\r1\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("HOME.LP1"), "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n");
  EXPECT_EQ(fake.printer.bytes, kAnnLee);
}

TEST_F(SingleLabelFlow, ASaveNameOfNineCharactersIsAskedAgainAndEightPass) {
  TypeAnnLee().Type("YYabcdefghi\r").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad(std::string(9, ' ') + " Enter Name using 8 or fewer letters ? "));
    EXPECT_EQ(ShownRow(23), Pad(""));
  });
  keys.Type("abcdefgh\r0\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(FileExists("ABCDEFGH.LP1"));
  EXPECT_FALSE(FileExists("ABCDEFGH.I.LP1"));
}

TEST_F(SingleLabelFlow, SaveNamesThatTheFileRulesRefuseEndWithTheReport) {
  for (const char* name : {"", "abc.def"}) {
    SCOPED_TRACE(name);
    FakeHost host(files);
    host.keys.Type("1\ra\rb\rc\rd\re\rYY").Type(std::string(name) + "\r");
    EXPECT_EQ(RunProgram(host.host), kExitFailed);
    bool reported = false;
    for (int row = 1; row <= 25; ++row) reported |= RowText(host.display.shown, row).rfind("Bad file name in line", 0) == 0;
    EXPECT_TRUE(reported);
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(SingleLabelFlow, NoAtTheCorrectnessQuestionAsksForAllFiveLinesAgain) {
  TypeAnnLee().Type("xN").Then([&] {
    ExpectForm(Shown(), {"", "", "", "", ""});
    EXPECT_EQ(Shown().Row(), 12);
    EXPECT_EQ(Shown().Column(), 24);
    EXPECT_EQ(ShownRow(22), Pad(""));
  });
  keys.Type("Bo Ek\r\r\r\r\ryn1\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, "Bo Ek\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(SingleLabelFlow, OtherKeysRepeatTheQuestions) {
  TypeAnnLee().Type(" \rY").Then([&] { EXPECT_EQ(ShownRow(22, 20, 22), " Save this label? Y/N "); });
  keys.Type("q\r").Then([&] { EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Save this label? Y/N ")); });
  keys.Type("n0\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(fake.printer.bytes.empty());
}

TEST_F(SingleLabelFlow, LongLinesRunPastTheBoxAndPrintBrokenAtEighty) {
  const std::string forty(40, 'w');
  const std::string full(255, 'x');
  keys.Type("1\r" + forty + "\r" + full + "\r\r\r\r").Then([&] {
    EXPECT_EQ(ShownRow(12, 24, 40), forty);
    EXPECT_TRUE(RowHasAttribute(Shown(), 12, 24, 63, Colours(0, 15)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 12, 64, 80, Colours(15, 0)));
  });
  keys.Type("Yn1\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  const std::string x80(80, 'x');
  EXPECT_EQ(fake.printer.bytes, forty + "\r\n" + x80 + "\r\n" + x80 + "\r\n" + x80 + "\r\n" + std::string(15, 'x') +
                                    "\r\n\r\n\r\n\r\n\r\n");
}

struct CopyCase {
  const char* typed;
  int copies;
  const char* lastProgress;  // from column 30; empty when nothing is printed
};

class CopyCounts : public SingleLabelFlow, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyCounts, PrintExactlyTheCountWithItsProgressText) {
  const CopyCase& c = GetParam();
  keys.Type("1\rL\r\r\r\r\rYN").Type(std::string(c.typed) + "\r");
  keys.Then([&] { EXPECT_EQ(ShownRow(22, 20, 7), " Press "); }).Type(" ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  std::string expected;
  for (int n = 0; n < c.copies; ++n) expected += "L\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(fake.printer.bytes.size(), expected.size());
  EXPECT_TRUE(fake.printer.bytes == expected);
  if (c.copies == 0) {
    EXPECT_EQ(fake.display.soonPresents, 0);
  } else {
    EXPECT_EQ(RowText(fake.display.shownSoon, 22, 30, 51), Pad(c.lastProgress, 51));
    EXPECT_EQ(RowText(fake.display.shownSoon, 22, 10, 20), Pad("", 20));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, CopyCounts,
                         ::testing::Values(CopyCase{"0", 0, ""}, CopyCase{"-1", 0, ""}, CopyCase{"1", 1, "Printing # 1 of  1 "},
                                           CopyCase{"10", 10, "Printing # 10 of  10 "},
                                           CopyCase{"32767", 32767, "Printing # 32767 of  32767 "}));

TEST_F(SingleLabelFlow, ARefusedCountIsAskedAgainAndItsRowsStayWhileCopiesPrint) {
  keys.Type("1\rL\r\r\r\r\rYNabc\r").Then([&] {
    EXPECT_EQ(ShownRow(23), Pad("Redo from start"));
    EXPECT_EQ(Shown().Row(), 24);
    EXPECT_EQ(Shown().Column(), 1);
  });
  keys.Type("2\r ").Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(RowText(fake.display.shownSoon, 23), Pad("Redo from start"));
  EXPECT_EQ(RowText(fake.display.shownSoon, 24), Pad("2"));
  EXPECT_EQ(fake.printer.bytes.size(), 2 * 13u);
}

TEST_F(SingleLabelFlow, APrinterErrorWithNoRouteEndsWithTheReport) {
  fake.printer.failAt = 5;
  fake.printer.failure = PrinterFailure::kPaperOut;
  TypeAnnLee().Type("YN3\r ");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(fake.printer.bytes, "Ann L");
  bool reported = false;
  for (int row = 1; row <= 25; ++row) reported |= ShownRow(row).rfind("Out of paper in line No line number", 0) == 0;
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace korvan::testing
