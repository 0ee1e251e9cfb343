// The text screen's placement rules: where every item, control code, line end
// and scroll leaves the cells and the cursor. Screens are compared as rows of
// text, attributes separately as runs named in words.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "console/run_time_error.h"
#include "console/text_screen.h"
#include "tests/support/fake_host.h"

namespace korvan {
namespace {

using testing::RowText;
using testing::ScreenRows;

std::string ColourName(int colour) {
  static const char* const kNames[16] = {"black", "blue",       "green",       "cyan",
                                         "red",   "magenta",    "brown",       "grey",
                                         "dark grey", "light blue", "light green", "light cyan",
                                         "light red", "light magenta", "yellow", "white"};
  return kNames[colour & 15];
}

std::string AttributeName(std::uint8_t attribute) {
  return std::string(attribute & 0x80 ? "blinking " : "") + ColourName(attribute & 15) + " on " +
         ColourName((attribute >> 4) & 7);
}

// The attributes of a row as runs: "1-32 white on red, 33-80 grey on black".
std::string AttributeRuns(const TextScreen& screen, int row) {
  std::string runs;
  int start = 1;
  for (int c = 2; c <= kColumns + 1; ++c) {
    if (c <= kColumns && screen.CellAt(row, c).attribute == screen.CellAt(row, start).attribute) continue;
    if (!runs.empty()) runs += ", ";
    runs += std::to_string(start) + "-" + std::to_string(c - 1) + " " + AttributeName(screen.CellAt(row, start).attribute);
    start = c;
  }
  return runs;
}

std::vector<std::string> AttributeRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) rows.push_back(AttributeRuns(screen, r));
  return rows;
}

std::string Cursor(const TextScreen& screen) {
  return "row " + std::to_string(screen.Row()) + " column " + std::to_string(screen.Column());
}
std::string At(int row, int column) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

// Rows 5 and 6 written full of 'x', the cursor on row 5 at `column`
// (kPendingWrap: just after its last cell).
TextScreen RowsFiveAndSixFullFrom(int column) {
  TextScreen screen;
  for (int r : {5, 6}) {
    screen.PlaceCursor(r, 1);
    screen.WriteText(std::string(80, 'x'));
  }
  screen.PlaceCursor(5, column == kPendingWrap ? 80 : column);
  if (column == kPendingWrap) screen.PutChar('x');
  return screen;
}

std::vector<std::string> BlankRows() { return std::vector<std::string>(kRows, std::string(kColumns, ' ')); }

// A text of `length` letters a..z repeated, so misplaced cells show.
std::string Letters(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Fills every row with its own letter (row 1 'A' ...) in its own colour
// (foreground = row modulo 16), leaving the region 1-25 and the colours
// 15 on 0, cursor at 1,1.
void FillPattern(TextScreen& screen) {
  screen.ResetTextRegion();
  for (int r = 1; r <= kRows; ++r) {
    screen.SetColours(r % 16, 0);
    screen.PlaceCursor(r, 1);
    screen.WriteText(std::string(kColumns, static_cast<char>('A' + r - 1)));
  }
  screen.SetColours(15, 0);
  screen.PlaceCursor(1, 1);
}

std::string PatternRow(int row) { return std::string(kColumns, static_cast<char>('A' + row - 1)); }

struct ScreenState {
  std::vector<std::string> text, attributes;
  int row, column, foreground, background, top, bottom;
  bool operator==(const ScreenState&) const = default;
};
ScreenState StateOf(const TextScreen& s) {
  return {ScreenRows(s), AttributeRows(s), s.Row(), s.Column(), s.Foreground(), s.Background(),
          s.RegionTop(), s.RegionBottom()};
}

// Test names from the cases' own names, letters and digits only.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// --- CellAttribute ---------------------------------------------------------

struct AttributeCase {
  const char* name;
  int foreground, background;
  std::uint8_t expected;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class CellAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(CellAttributeTest, FromColours) {
  const AttributeCase& c = GetParam();
  EXPECT_EQ(AttributeName(CellAttribute(c.foreground, c.background)), AttributeName(c.expected));
  TextScreen screen;
  screen.SetColours(c.foreground, c.background);
  screen.WriteText("x");
  EXPECT_EQ(AttributeName(screen.CellAt(1, 1).attribute), AttributeName(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, CellAttributeTest,
    ::testing::Values(AttributeCase{"start grey on black", 7, 0, 0x07},
                      AttributeCase{"white on black", 15, 0, 0x0F},
                      AttributeCase{"yellow on black", 14, 0, 0x0E},
                      AttributeCase{"white on red", 15, 4, 0x4F},
                      AttributeCase{"background 15 shows as grey", 0, 15, 0x70},
                      AttributeCase{"background 8 shows as black", 15, 8, 0x0F},
                      AttributeCase{"foreground 16 is blinking black", 16, 0, 0x80},
                      AttributeCase{"foreground 31 is blinking white", 31, 4, 0xCF},
                      AttributeCase{"foreground 23 on 9", 23, 9, 0x97}),
    CaseName<AttributeCase>);

TEST(TextScreenStart, BlankInGreyOnBlackWithRegionOneToTwentyFour) {
  TextScreen screen;
  EXPECT_EQ(ScreenRows(screen), BlankRows());
  EXPECT_EQ(AttributeRuns(screen, 25), "1-80 grey on black");
  EXPECT_EQ(screen.RegionTop(), 1);
  EXPECT_EQ(screen.RegionBottom(), 24);
  EXPECT_EQ(Cursor(screen), At(1, 1));
  EXPECT_EQ(screen.GetCursorShape(), CursorShape::kHidden);
}

// --- Items and the fit rule ------------------------------------------------

TEST(TextScreenItems, FullRowWrittenAsLineTakesOneRow) {
  TextScreen screen;
  screen.PlaceCursor(3, 1);
  screen.WriteText("keep");
  screen.PlaceCursor(2, 1);
  screen.WriteLine(RepeatChar(80, 177));
  auto expected = BlankRows();
  expected[1] = std::string(80, '\xB1');
  expected[2].replace(0, 4, "keep");
  EXPECT_EQ(ScreenRows(screen), expected);
  EXPECT_EQ(Cursor(screen), At(3, 1));
}

TEST(TextScreenItems, FullRowLeavesPendingWrapUntilTheNextCharacter) {
  TextScreen screen;
  screen.WriteText(Letters(80));
  EXPECT_EQ(Cursor(screen), At(1, kPendingWrap));
  EXPECT_EQ(RowText(screen, 2), std::string(80, ' '));
  screen.WriteText("x");
  EXPECT_EQ(RowText(screen, 1), Letters(80));
  EXPECT_EQ(RowText(screen, 2, 1, 2), "x ");
  EXPECT_EQ(Cursor(screen), At(2, 2));
}

TEST(TextScreenItems, EmptyLineIsABareLineEndThatWritesNothing) {
  TextScreen screen;
  screen.PlaceCursor(4, 1);
  screen.WriteText(Letters(30));
  screen.PlaceCursor(4, 10);
  screen.WriteLine("");
  EXPECT_EQ(RowText(screen, 4), Letters(30) + std::string(50, ' '));
  EXPECT_EQ(Cursor(screen), At(5, 1));
}

struct FitCase {
  const char* name;
  int column;  // kPendingWrap: reached by writing 80 characters on row 5
  int length;
  int firstRow, firstColumn;  // where the item's first character lands
  int endRow, endColumn;      // the cursor afterwards
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitRuleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRuleTest, ItemStartsWhereItFits) {
  const FitCase& c = GetParam();
  TextScreen screen;
  screen.PlaceCursor(5, 1);
  if (c.column == kPendingWrap) {
    screen.WriteText(std::string(80, '.'));
  } else {
    screen.PlaceCursor(5, c.column);
  }
  const std::string item = Letters(c.length);
  screen.WriteText(item);

  auto expected = BlankRows();
  if (c.column == kPendingWrap) expected[4] = std::string(80, '.');
  int r = c.firstRow, col = c.firstColumn;
  for (char ch : item) {
    if (col > kColumns) ++r, col = 1;
    expected[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(col - 1)] = ch;
    ++col;
  }
  EXPECT_EQ(ScreenRows(screen), expected);
  EXPECT_EQ(Cursor(screen), At(c.endRow, c.endColumn));
}

INSTANTIATE_TEST_SUITE_P(
    Items, FitRuleTest,
    ::testing::Values(FitCase{"twenty_at_61_fits_to_80", 61, 20, 5, 61, 5, kPendingWrap},
                      FitCase{"twenty_at_70_moves_to_next_row", 70, 20, 6, 1, 6, 21},
                      FitCase{"one_at_80_fits", 80, 1, 5, 80, 5, kPendingWrap},
                      FitCase{"two_at_80_move", 80, 2, 6, 1, 6, 3},
                      FitCase{"longer_than_a_row_at_column_1_wraps_in_place", 1, 100, 5, 1, 6, 21},
                      FitCase{"longer_than_a_row_at_column_2_moves_then_wraps", 2, 100, 6, 1, 7, 21},
                      FitCase{"one_in_pending_wrap_goes_to_next_row", kPendingWrap, 1, 6, 1, 6, 2},
                      FitCase{"empty_in_pending_wrap_stays", kPendingWrap, 0, 5, 81, 5, kPendingWrap},
                      FitCase{"empty_at_70_stays", 70, 0, 5, 70, 5, 70}),
    CaseName<FitCase>);

TEST(TextScreenItems, NumberTextTrailingBlankCountsForTheFit) {
  TextScreen screen;
  screen.PlaceCursor(5, 75);
  screen.WriteText(NumberText(32767));  // seven characters, six columns left
  EXPECT_EQ(RowText(screen, 6, 1, 8), " 32767  ");
  EXPECT_EQ(Cursor(screen), At(6, 8));
}

// --- Control codes ---------------------------------------------------------

struct ControlCase {
  const char* name;
  int top, bottom;
  int row, column;  // column kPendingWrap: the cell at column 80 is rewritten
  std::uint8_t code;
  int wantRow, wantColumn;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCodeTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCodeTest, MovesTheCursorAndChangesNoCell) {
  const ControlCase& c = GetParam();
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(c.top, c.bottom);
  if (c.column == kPendingWrap) {
    screen.PlaceCursor(c.row, 80);
    screen.SetColours(c.row % 16, 0);
    screen.PutChar(static_cast<std::uint8_t>('A' + c.row - 1));  // same cell as before
    screen.SetColours(15, 0);
  } else {
    screen.PlaceCursor(c.row, c.column);
  }
  const ScreenState before = StateOf(screen);
  screen.PutChar(c.code);
  EXPECT_EQ(Cursor(screen), At(c.wantRow, c.wantColumn));
  ScreenState after = StateOf(screen);
  after.row = before.row;
  after.column = before.column;
  EXPECT_TRUE(after == before) << "a cell, the colours or the region changed";
  EXPECT_EQ(screen.TakeBells(), c.code == 7 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ControlCodeTest,
    ::testing::Values(
        ControlCase{"bell_7_stays", 1, 24, 5, 10, 7, 5, 10},
        ControlCase{"bell_7_in_pending_wrap_stays", 1, 24, 5, kPendingWrap, 7, 5, kPendingWrap},
        ControlCase{"line_feed_10", 1, 24, 5, 30, 10, 6, 1},
        ControlCase{"carriage_return_13", 1, 24, 5, 30, 13, 6, 1},
        ControlCase{"return_13_from_pending_wrap", 1, 24, 5, kPendingWrap, 13, 6, 1},
        ControlCase{"home_11", 1, 24, 20, 30, 11, 1, 1},
        ControlCase{"home_11_region_10_25", 10, 25, 20, 30, 11, 10, 1},
        ControlCase{"right_28", 1, 24, 5, 10, 28, 5, 11},
        ControlCase{"right_28_from_80", 1, 24, 5, 80, 28, 6, 1},
        ControlCase{"right_28_from_pending_wrap", 1, 24, 5, kPendingWrap, 28, 6, 1},
        ControlCase{"right_28_from_80_on_bottom_row", 1, 24, 24, 80, 28, 24, 80},
        ControlCase{"right_28_from_80_on_row_25_below_region", 1, 24, 25, 80, 28, 25, 80},
        ControlCase{"right_28_from_80_on_bottom_25", 10, 25, 25, 80, 28, 25, 80},
        ControlCase{"left_29", 1, 24, 5, 10, 29, 5, 9},
        ControlCase{"left_29_from_1", 1, 24, 5, 1, 29, 4, 80},
        ControlCase{"left_29_from_1_on_top_row", 1, 24, 1, 1, 29, 1, 1},
        ControlCase{"left_29_from_1_on_top_10", 10, 25, 10, 1, 29, 10, 1},
        ControlCase{"left_29_from_pending_wrap", 1, 24, 5, kPendingWrap, 29, 5, 79},
        ControlCase{"up_30", 1, 24, 5, 10, 30, 4, 10},
        ControlCase{"up_30_on_top_row", 1, 24, 1, 10, 30, 1, 10},
        ControlCase{"up_30_on_top_10", 10, 25, 10, 10, 30, 10, 10},
        ControlCase{"down_31", 1, 24, 5, 10, 31, 6, 10},
        ControlCase{"down_31_on_bottom_row_no_scroll", 1, 24, 24, 10, 31, 24, 10},
        ControlCase{"down_31_on_row_25_below_region", 1, 24, 25, 10, 31, 25, 10},
        ControlCase{"down_31_on_bottom_25", 10, 25, 25, 10, 31, 25, 10}),
    CaseName<ControlCase>);

struct TabCase {
  const char* name;
  int column;  // kPendingWrap: row 5 written full first
  int wantRow, wantColumn;
};
void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }

class TabTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabTest, WritesSpacesToTheNextStop) {
  const TabCase& c = GetParam();
  TextScreen screen = RowsFiveAndSixFullFrom(c.column);
  screen.SetColours(15, 4);
  screen.PutChar(9);
  EXPECT_EQ(Cursor(screen), At(c.wantRow, c.wantColumn));
  // Spaces in white on red from the start column up to the stop.
  std::vector<std::string> want{std::string(80, 'x'), std::string(80, 'x')};
  const int firstRow = c.column == kPendingWrap ? 6 : 5;
  const int first = c.column == kPendingWrap ? 1 : c.column;
  auto& row = want[static_cast<std::size_t>(firstRow - 5)];
  row.replace(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(c.wantColumn - first), std::string(static_cast<std::size_t>(c.wantColumn - first), ' '));
  EXPECT_EQ(RowText(screen, 5), want[0]);
  EXPECT_EQ(RowText(screen, 6), want[1]);
  EXPECT_EQ(AttributeName(screen.CellAt(firstRow, first).attribute), "white on red");
  EXPECT_EQ(AttributeName(screen.CellAt(firstRow, c.wantColumn - 1).attribute), "white on red");
}

INSTANTIATE_TEST_SUITE_P(
    Stops, TabTest,
    ::testing::Values(TabCase{"from_1_to_9", 1, 5, 9}, TabCase{"from_8_to_9", 8, 5, 9},
                      TabCase{"from_9_to_17", 9, 5, 17}, TabCase{"from_40_to_41", 40, 5, 41},
                      TabCase{"from_72_to_73", 72, 5, 73},
                      TabCase{"from_73_to_pending_wrap", 73, 5, kPendingWrap},
                      TabCase{"from_80_to_pending_wrap", 80, 5, kPendingWrap},
                      TabCase{"from_pending_wrap_to_9_of_next_row", kPendingWrap, 6, 9}),
    CaseName<TabCase>);

TEST(TextScreenControl, TabInsideTextContinuesAtColumnNine) {
  TextScreen screen;
  screen.WriteText("a\tb");
  EXPECT_EQ(RowText(screen, 1, 1, 10), "a       b ");
  EXPECT_EQ(Cursor(screen), At(1, 10));
}

TEST(TextScreenControl, FormFeedClearsLikeClearScreen) {
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(10, 25);
  screen.PlaceCursor(20, 5);
  screen.PutChar(12);
  auto expected = BlankRows();
  for (int r = 1; r <= 9; ++r) expected[static_cast<std::size_t>(r - 1)] = PatternRow(r);
  EXPECT_EQ(ScreenRows(screen), expected);
  EXPECT_EQ(Cursor(screen), At(10, 1));
}

TEST(TextScreenControl, CodesOutsideTheTableAreGlyphs) {
  TextScreen screen;
  const std::string glyphs{'\0', '\x01', '\x06', '\x08', '\x0E', '\x1B', '\x7F', '\xFF'};
  screen.WriteText(glyphs);
  EXPECT_EQ(RowText(screen, 1, 1, 8), glyphs);
  EXPECT_EQ(Cursor(screen), At(1, 9));
}

// --- Line ends and scrolling -----------------------------------------------

struct ScrollCase {
  const char* name;
  std::function<void(TextScreen&)> setRegion;
  int top, bottom;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, LineEndOnTheBottomRowScrollsTheRegionOnly) {
  const ScrollCase& c = GetParam();
  TextScreen screen;
  FillPattern(screen);
  const ScreenState before = StateOf(screen);
  c.setRegion(screen);
  screen.PlaceCursor(c.bottom, 5);
  screen.SetColours(15, 4);
  screen.EndLine();

  auto text = before.text;
  auto attributes = before.attributes;
  for (int r = c.top; r < c.bottom; ++r) {
    text[static_cast<std::size_t>(r - 1)] = before.text[static_cast<std::size_t>(r)];
    attributes[static_cast<std::size_t>(r - 1)] = before.attributes[static_cast<std::size_t>(r)];
  }
  text[static_cast<std::size_t>(c.bottom - 1)] = std::string(80, ' ');
  attributes[static_cast<std::size_t>(c.bottom - 1)] = "1-80 white on red";
  EXPECT_EQ(ScreenRows(screen), text);
  EXPECT_EQ(AttributeRows(screen), attributes);
  EXPECT_EQ(Cursor(screen), At(c.bottom, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ScrollTest,
    ::testing::Values(ScrollCase{"start_1_24_leaves_row_25", [](TextScreen& s) { s.SetTextRegion(1, 24); }, 1, 24},
                      ScrollCase{"after_reset_1_25", [](TextScreen& s) { s.ResetTextRegion(); }, 1, 25},
                      ScrollCase{"region_10_25_keeps_rows_1_9", [](TextScreen& s) { s.SetTextRegion(10, 25); }, 10, 25},
                      ScrollCase{"one_row_region", [](TextScreen& s) { s.SetTextRegion(7, 7); }, 7, 7}),
    CaseName<ScrollCase>);

TEST(TextScreenScroll, WrapOnTheBottomRowScrollsBeforeTheCharacter) {
  TextScreen screen;
  screen.PlaceCursor(23, 1);
  screen.WriteText("above");
  screen.PlaceCursor(24, 1);
  screen.WriteText(Letters(80));
  screen.WriteText("x");
  EXPECT_EQ(RowText(screen, 22, 1, 5), "above");
  EXPECT_EQ(RowText(screen, 23), Letters(80));
  EXPECT_EQ(RowText(screen, 24), "x" + std::string(79, ' '));
  EXPECT_EQ(Cursor(screen), At(24, 2));
}

TEST(TextScreenScroll, LineEndOnRowTwentyFiveBelowTheRegionMovesNothing) {
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(1, 24);
  const ScreenState before = StateOf(screen);
  screen.PlaceCursor(25, 10);
  screen.EndLine();
  EXPECT_EQ(ScreenRows(screen), before.text);
  EXPECT_EQ(Cursor(screen), At(25, 1));
}

// --- ClearScreen, regions and the function-key line ------------------------

std::string FunctionKeyLine() {
  std::string row(80, ' ');
  for (int k = 1; k <= 9; ++k) row[static_cast<std::size_t>((k - 1) * 8)] = static_cast<char>('0' + k);
  row.replace(72, 2, "10");
  return row;
}

TEST(TextScreenClear, StartRegionBlanksEveryRowInTheCurrentColours) {
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(1, 24);
  screen.PlaceCursor(12, 40);
  screen.SetColours(15, 4);
  screen.ClearScreen();
  EXPECT_EQ(ScreenRows(screen), BlankRows());
  EXPECT_EQ(AttributeRows(screen), std::vector<std::string>(kRows, "1-80 white on red"));
  EXPECT_EQ(Cursor(screen), At(1, 1));
}

TEST(TextScreenClear, RegionTenToTwentyFiveKeepsRowsOneToNine) {
  TextScreen screen;
  FillPattern(screen);
  const ScreenState before = StateOf(screen);
  screen.SetTextRegion(10, 25);
  screen.ClearScreen();
  auto text = BlankRows();
  auto attributes = std::vector<std::string>(kRows, "1-80 white on black");
  for (std::size_t r = 0; r < 9; ++r) text[r] = before.text[r], attributes[r] = before.attributes[r];
  EXPECT_EQ(ScreenRows(screen), text);
  EXPECT_EQ(AttributeRows(screen), attributes);
  EXPECT_EQ(Cursor(screen), At(10, 1));
}

TEST(TextScreenClear, RowTwentyFiveIsBlankedOutsideTheRegionToo) {
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(5, 20);
  screen.ClearScreen();
  auto text = BlankRows();
  for (int r : {1, 2, 3, 4, 21, 22, 23, 24}) text[static_cast<std::size_t>(r - 1)] = PatternRow(r);
  EXPECT_EQ(ScreenRows(screen), text);
  EXPECT_EQ(Cursor(screen), At(5, 1));
}

TEST(TextScreenClear, FunctionKeyLineOnIsWrittenInTheColoursInForce) {
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(1, 24);
  screen.SetFunctionKeyLine(true);
  EXPECT_EQ(RowText(screen, 25), PatternRow(25)) << "switching changes no cell";
  screen.SetColours(14, 1);
  screen.ClearScreen();
  auto text = BlankRows();
  text[24] = FunctionKeyLine();
  EXPECT_EQ(ScreenRows(screen), text);
  EXPECT_EQ(AttributeRuns(screen, 25), "1-80 yellow on blue");

  screen.SetFunctionKeyLine(false);
  screen.SetColours(15, 0);
  screen.ClearScreen();
  EXPECT_EQ(ScreenRows(screen), BlankRows());
}

TEST(TextScreenRegion, ResetGivesOneToTwentyFiveOrTwentyFourWithTheFunctionKeyLine) {
  for (bool line : {false, true}) {
    TextScreen screen;
    FillPattern(screen);
    screen.SetTextRegion(10, 20);
    screen.PlaceCursor(15, 15);
    screen.SetFunctionKeyLine(line);
    const ScreenState before = StateOf(screen);
    screen.ResetTextRegion();
    EXPECT_EQ(screen.RegionTop(), 1);
    EXPECT_EQ(screen.RegionBottom(), line ? 24 : 25) << "function-key line " << (line ? "on" : "off");
    EXPECT_EQ(Cursor(screen), At(1, 1));
    EXPECT_EQ(ScreenRows(screen), before.text);
  }
}

TEST(TextScreenRegion, SetMovesTheCursorToTheTopAndChangesNoCell) {
  TextScreen screen;
  FillPattern(screen);
  screen.PlaceCursor(3, 40);
  const ScreenState before = StateOf(screen);
  screen.SetTextRegion(10, 25);
  EXPECT_EQ(screen.RegionTop(), 10);
  EXPECT_EQ(screen.RegionBottom(), 25);
  EXPECT_EQ(Cursor(screen), At(10, 1));
  EXPECT_EQ(ScreenRows(screen), before.text);
  EXPECT_EQ(AttributeRows(screen), before.attributes);
}

TEST(TextScreenRegion, PlaceCursorAcceptsRegionRowsAndRowTwentyFiveWhileTheLineIsOff) {
  TextScreen screen;
  screen.PlaceCursor(25, 80);
  EXPECT_EQ(Cursor(screen), At(25, 80));
  screen.PlaceCursor(24, 1);
  EXPECT_EQ(Cursor(screen), At(24, 1));
  screen.SetTextRegion(10, 25);
  screen.PlaceCursor(10, 1);
  EXPECT_EQ(Cursor(screen), At(10, 1));
  screen.PlaceCursor(25, 1);
  EXPECT_EQ(Cursor(screen), At(25, 1));
}

// --- MoveToColumn ----------------------------------------------------------

struct MoveCase {
  const char* name;
  int column;  // kPendingWrap: row 5 written full first
  int n;
  int wantRow, wantColumn;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveToColumnTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToColumnTest, WritesSpacesUpToTheColumn) {
  const MoveCase& c = GetParam();
  TextScreen screen = RowsFiveAndSixFullFrom(c.column);
  screen.SetColours(0, 15);
  screen.MoveToColumn(c.n);
  EXPECT_EQ(Cursor(screen), At(c.wantRow, c.wantColumn));
  // Spaces from where the cursor began (or column 1 of the next row) up to
  // the target; every other cell keeps its 'x'.
  std::vector<std::string> want{std::string(80, 'x'), std::string(80, 'x')};
  const int first = c.wantRow == 5 ? c.column : 1;
  const auto spaces = static_cast<std::size_t>(c.wantColumn - first);
  want[static_cast<std::size_t>(c.wantRow - 5)].replace(static_cast<std::size_t>(first - 1), spaces, std::string(spaces, ' '));
  EXPECT_EQ(RowText(screen, 5), want[0]);
  EXPECT_EQ(RowText(screen, 6), want[1]);
  if (spaces > 0) {
    EXPECT_EQ(AttributeName(screen.CellAt(c.wantRow, first).attribute), "black on grey");
    EXPECT_EQ(AttributeName(screen.CellAt(c.wantRow, c.wantColumn - 1).attribute), "black on grey");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, MoveToColumnTest,
    ::testing::Values(MoveCase{"to_33_from_1_writes_32", 1, 33, 5, 33},
                      MoveCase{"to_33_from_33_writes_nothing", 33, 33, 5, 33},
                      MoveCase{"to_33_from_40_ends_the_line", 40, 33, 6, 33},
                      MoveCase{"to_33_from_pending_wrap", kPendingWrap, 33, 6, 33},
                      MoveCase{"to_80_from_1", 1, 80, 5, 80},
                      MoveCase{"zero_is_column_1_from_10", 10, 0, 6, 1},
                      MoveCase{"negative_is_column_1_from_1", 1, -5, 5, 1},
                      MoveCase{"81_is_column_1_from_1", 1, 81, 5, 1},
                      MoveCase{"113_is_column_33_from_1", 1, 113, 5, 33},
                      MoveCase{"160_is_column_80_from_70", 70, 160, 5, 80}),
    CaseName<MoveCase>);

// --- Text makers -----------------------------------------------------------

TEST(TextMakers, NumberText) {
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {{0, " 0 "}, {7, " 7 "}, {-12, "-12 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST(TextMakers, RepeatChar) {
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(RepeatChar(3, 'x'), "xxx");
  EXPECT_EQ(RepeatChar(2, 0x141), "AA") << "only the low 8 bits count";
  EXPECT_EQ(RepeatChar(1, 177), "\xB1");
  EXPECT_EQ(RepeatChar(80, ' ').size(), 80u);
}

TEST(TextMakers, DateText) {
  EXPECT_EQ(DateText(Date{2026, 3, 7}), "03-07-2026");
  EXPECT_EQ(DateText(Date{1985, 12, 31}), "12-31-1985");
  EXPECT_EQ(DateText(Date{2000, 1, 1}), "01-01-2000");
  EXPECT_EQ(DateText(Date{2099, 10, 9}), "10-09-2099");
}

// --- Error 5 for bad arguments ---------------------------------------------

struct BadArgumentCase {
  const char* name;
  std::function<void(TextScreen&)> setUp;
  std::function<void(TextScreen&)> call;
};
void PrintTo(const BadArgumentCase& c, std::ostream* os) { *os << c.name; }

class BadArgumentTest : public ::testing::TestWithParam<BadArgumentCase> {};

TEST_P(BadArgumentTest, RaisesIllegalFunctionCallAndChangesNothing) {
  const BadArgumentCase& c = GetParam();
  TextScreen screen;
  FillPattern(screen);
  screen.SetTextRegion(1, 24);
  c.setUp(screen);
  screen.SetColours(14, 1);
  const ScreenState before = StateOf(screen);
  int raised = 0;
  try {
    c.call(screen);
  } catch (const RunTimeError& error) {
    raised = error.number;
  }
  EXPECT_EQ(raised, kIllegalFunctionCall);
  EXPECT_TRUE(StateOf(screen) == before) << "cells, cursor, colours or region changed; cursor now " << Cursor(screen);
}

void NoSetUp(TextScreen& s) { s.PlaceCursor(7, 9); }
void Region10To25(TextScreen& s) { s.SetTextRegion(10, 25); s.PlaceCursor(12, 9); }
void Region5To20(TextScreen& s) { s.SetTextRegion(5, 20); s.PlaceCursor(12, 9); }
void LineOn(TextScreen& s) { s.SetFunctionKeyLine(true); s.PlaceCursor(7, 9); }

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadArgumentTest,
    ::testing::Values(
        BadArgumentCase{"colours_foreground_32", NoSetUp, [](TextScreen& s) { s.SetColours(32, 0); }},
        BadArgumentCase{"colours_background_16", NoSetUp, [](TextScreen& s) { s.SetColours(15, 16); }},
        BadArgumentCase{"colours_negative", NoSetUp, [](TextScreen& s) { s.SetColours(-1, 0); }},
        BadArgumentCase{"cursor_row_0", NoSetUp, [](TextScreen& s) { s.PlaceCursor(0, 1); }},
        BadArgumentCase{"cursor_row_26", NoSetUp, [](TextScreen& s) { s.PlaceCursor(26, 1); }},
        BadArgumentCase{"cursor_above_region_10", Region10To25, [](TextScreen& s) { s.PlaceCursor(9, 1); }},
        BadArgumentCase{"cursor_row_1_in_region_10", Region10To25, [](TextScreen& s) { s.PlaceCursor(1, 1); }},
        BadArgumentCase{"cursor_below_region_20", Region5To20, [](TextScreen& s) { s.PlaceCursor(21, 1); }},
        BadArgumentCase{"cursor_row_25_with_key_line", LineOn, [](TextScreen& s) { s.PlaceCursor(25, 1); }},
        BadArgumentCase{"cursor_column_0", NoSetUp, [](TextScreen& s) { s.PlaceCursor(5, 0); }},
        BadArgumentCase{"cursor_column_81", NoSetUp, [](TextScreen& s) { s.PlaceCursor(5, 81); }},
        BadArgumentCase{"repeat_negative", NoSetUp, [](TextScreen&) { (void)RepeatChar(-1, 'x'); }},
        BadArgumentCase{"region_top_0", NoSetUp, [](TextScreen& s) { s.SetTextRegion(0, 10); }},
        BadArgumentCase{"region_top_negative", NoSetUp, [](TextScreen& s) { s.SetTextRegion(-3, 10); }},
        BadArgumentCase{"region_top_above_bottom", NoSetUp, [](TextScreen& s) { s.SetTextRegion(11, 10); }},
        BadArgumentCase{"region_bottom_26", NoSetUp, [](TextScreen& s) { s.SetTextRegion(1, 26); }}),
    CaseName<BadArgumentCase>);

}  // namespace
}  // namespace korvan
