// The title screen, the main menu and the exit question, as the user sees them.

#include <gtest/gtest.h>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

class ShellFlow : public FlowTest {
 protected:
  void ExpectMenu(const TextScreen& s) {
    EXPECT_EQ(RowText(s, 1, 1, 10), "12-22-2026");
    EXPECT_TRUE(RowHasAttribute(s, 1, 1, 10, Colours(15, 4)));
    EXPECT_EQ(RowText(s, 1, 33, 20), " Korvan Program v1.8");
    EXPECT_TRUE(RowHasAttribute(s, 1, 33, 52, Colours(15, 1)));
    EXPECT_TRUE(RowHasAttribute(s, 1, 11, 32, Colours(15, 0)));
    EXPECT_EQ(RowText(s, 2), std::string(80, '\xB1'));
    EXPECT_TRUE(RowHasAttribute(s, 2, 1, 80, Colours(15, 0)));
    const char* const items[] = {"1. Make one Label", "2. Make a mailing list", "3. Print a mailing list",
                                 "4. Print saved label", "5. Exit"};
    for (int k = 0; k < 5; ++k) {
      const int row = 5 + 2 * k;
      EXPECT_EQ(RowText(s, row), Pad(std::string(32, ' ') + items[k])) << "row " << row;
      EXPECT_TRUE(RowHasAttribute(s, row, 33, 34, Colours(14, 0)));
      EXPECT_TRUE(RowHasAttribute(s, row, 35, 50, Colours(15, 0)));
    }
    for (int row : {3, 4, 6, 8, 10, 12, 14, 21, 23, 24, 25}) EXPECT_EQ(RowText(s, row), Pad("")) << "row " << row;
    EXPECT_EQ(RowText(s, 22), Pad(std::string(19, ' ') + "Enter Selection --> "));
    EXPECT_TRUE(RowHasAttribute(s, 22, 20, 39, Colours(14, 0)));
    EXPECT_EQ(s.Row(), 22);
    EXPECT_EQ(s.Column(), 40);
    EXPECT_EQ(s.GetCursorShape(), CursorShape::kUnderline);
  }
};

TEST_F(ShellFlow, TitleForFourSecondsThenTheMenuCellForCell) {
  keys.Then([&] { ExpectMenu(Shown()); }).Type("5\ry");
  EXPECT_EQ(Run(), 0);

  const TextScreen& title = fake.display.frames.at(0);
  EXPECT_EQ(RowText(title, 10, 26, 27), "     Korvan.exe v1.8       ");
  EXPECT_EQ(RowText(title, 11, 26, 18), "Written by Q.Zanth");
  EXPECT_EQ(RowText(title, 14, 26, 28), "This program uses 15/16 inch");
  EXPECT_EQ(RowText(title, 15, 26, 21), "by 3-1/2 inch labels.");
  for (int row = 9; row <= 18; ++row) {
    EXPECT_TRUE(RowHasAttribute(title, row, 25, 54, Colours(0, 15))) << "row " << row;
    EXPECT_TRUE(RowHasAttribute(title, row, 1, 24, Colours(15, 0))) << "row " << row;
    EXPECT_TRUE(RowHasAttribute(title, row, 55, 80, Colours(7, 0))) << "row " << row;
  }
  EXPECT_TRUE(RowHasAttribute(title, 8, 1, 80, Colours(7, 0)));
  EXPECT_EQ(title.GetCursorShape(), CursorShape::kHidden);
  EXPECT_GE(fake.clock.slept, 4000);
  EXPECT_LT(fake.clock.slept, 4300);
}

TEST_F(ShellFlow, SelectionsOutOfRangeRedrawTheWholeMenu) {
  for (const char* typed : {"0", "6", "-1", "32767", "12"}) {
    keys.Type(std::string(typed) + "\r").Then([&, typed] {
      SCOPED_TRACE(typed);
      ExpectMenu(Shown());
    });
  }
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
}

TEST_F(ShellFlow, ExitQuestionDrawsItsBoxOverTheMenu) {
  keys.Type("5\r").Then([&] {
    const TextScreen& s = Shown();
    for (int row = 17; row <= 19; ++row) {
      EXPECT_TRUE(RowHasAttribute(s, row, 1, 25, Colours(15, 0)));
      EXPECT_TRUE(RowHasAttribute(s, row, 26, 55, Colours(15, 5)));
      EXPECT_TRUE(RowHasAttribute(s, row, 56, 80, Colours(15, 0)));
    }
    EXPECT_EQ(RowText(s, 18, 32, 17), "Are you sure? Y/N");
    EXPECT_EQ(s.GetCursorShape(), CursorShape::kHidden);
  });
  keys.Type("n").Then([&] {
    ExpectMenu(Shown());
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) ASSERT_NE((Shown().CellAt(row, column).attribute >> 4) & 7, 5);
  });
  keys.Type("5\rN").Then([&] { ExpectMenu(Shown()); }).Type("5\ry");
  EXPECT_EQ(Run(), 0);
}

TEST_F(ShellFlow, EveryOtherAnswerToTheExitQuestionEndsOnABlankScreen) {
  for (const char* answer : {"y", "Y", "x", "\r", "\x1b"}) {
    SCOPED_TRACE(static_cast<int>(answer[0]));
    FakeHost host(files);
    host.keys.Type(std::string("5\r") + answer);
    EXPECT_EQ(RunProgram(host.host), 0);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(RowText(host.display.shown, row), Pad(""));
      EXPECT_TRUE(RowHasAttribute(host.display.shown, row, 1, 80, Colours(15, 0)));
    }
    EXPECT_TRUE(host.keys.script.empty());
  }
}

TEST_F(ShellFlow, APauseBegunJustBeforeMidnightEndsFourSecondsLaterWithTheNewDate) {
  fake.clock.Set(23, 59, 58, 50);
  keys.Then([&] { EXPECT_EQ(ShownRow(1, 1, 10), "12-23-2026"); }).Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_GE(fake.clock.slept, 4000);
  EXPECT_LT(fake.clock.slept, 4300);
}

TEST_F(ShellFlow, ARefusedSelectionIsAskedAgainBelowWithoutRedrawingTheMenu) {
  keys.Type("abc\r").Then([&] {
    EXPECT_EQ(ShownRow(22, 20, 23), "Enter Selection --> abc");
    EXPECT_EQ(ShownRow(23), Pad("Redo from start"));
    EXPECT_EQ(Shown().Row(), 24);
    EXPECT_EQ(Shown().Column(), 1);
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
}

TEST_F(ShellFlow, TheEndOfRedirectedInputWithNoRouteGivesTheFatalReport) {
  fake.host.interactive = false;
  EXPECT_EQ(Run(), kExitFailed);
  // The address no longer fits on the row and begins the next one; the line
  // end after it, on the bottom row of the region, scrolls the screen.
  EXPECT_EQ(ShownRow(22), Pad("Input past end of file in line No line number in module KORVAN   at address "));
  EXPECT_EQ(ShownRow(23, 5, 1), ":");
  EXPECT_EQ(ShownRow(23, 10), Pad("", 71));
  EXPECT_EQ(ShownRow(24), Pad(""));
}

}  // namespace
}  // namespace korvan::testing
