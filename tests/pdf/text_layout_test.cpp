// The label layout's arithmetic: the frame a label leaves for text, the
// run's one size (five lines down, at most 14 pt or size=), a label set
// smaller for a long line down to 5 pt, the block centred down, and where
// each line starts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/text_layout.h"

namespace korvan {
namespace {

// DejaVu Sans's measures: its line is its ascent and descent.
constexpr LineMetrics kFont{0.928, 0.236, 1.164};
constexpr double kMargin = Inches(1.0 / 16);

// Upright, a frame is its text area on the page; turned, its lines run up
// from the area's bottom-left corner, as wide as the area is high.
TEST(TextFrameTest, AFrameIsItsTextAreaOnThePageTurnedWithTheText) {
  const TextFrame sheet = TextFrameOf({4.5, 4.5, 180, 63, false, false}, 13.5, 36);
  EXPECT_DOUBLE_EQ(sheet.x, 18);
  EXPECT_DOUBLE_EQ(sheet.y, 40.5);
  EXPECT_DOUBLE_EQ(sheet.width, 180);
  EXPECT_DOUBLE_EQ(sheet.height, 63);
  EXPECT_DOUBLE_EQ(sheet.acrossX, 1);
  EXPECT_DOUBLE_EQ(sheet.acrossY, 0);
  EXPECT_FALSE(sheet.round);
  const TextFrame turned = TextFrameOf({4.5, 17, 70, 218, false, true}, 0, 0);
  EXPECT_DOUBLE_EQ(turned.x, 4.5);
  EXPECT_DOUBLE_EQ(turned.y, 235);
  EXPECT_DOUBLE_EQ(turned.width, 218);
  EXPECT_DOUBLE_EQ(turned.height, 70);
  const PagePoint end = OnPage(turned, 218, 70);  // the last line's end: the area's top-right corner
  EXPECT_DOUBLE_EQ(end.x, 74.5);
  EXPECT_DOUBLE_EQ(end.y, 17);
  EXPECT_TRUE(TextFrameOf({4.5, 4.5, 108, 108, true, false}, 0, 0).round);
}

TEST(TextFrameTest, AFramesPointsFollowItsDirectionOnThePage) {
  const TextFrame plain{10, 20, 100, 50};
  const PagePoint a = OnPage(plain, 3, 4);
  EXPECT_DOUBLE_EQ(a.x, 13);
  EXPECT_DOUBLE_EQ(a.y, 24);
  // Turned a quarter anticlockwise on the page: lines run up, down runs right.
  const TextFrame turned{10, 120, 100, 50, 0, -1};
  const PagePoint b = OnPage(turned, 3, 4);
  EXPECT_DOUBLE_EQ(b.x, 14);
  EXPECT_DOUBLE_EQ(b.y, 117);
}

TEST(TextLayoutTest, ARunsSizeIsTheLargestAtWhichFiveLinesFitDownUpToItsLimit) {
  const struct {
    const char* name;
    double height, largest, size;
  } cases[] = {
      {"5160: 72 pt less the margins", 72 - 2 * kMargin, 14, 63 / (5 * 1.164)},
      {"5163: no more than 14 pt", 144 - 2 * kMargin, 14, 14},
      {"5163 with size=10pt", 144 - 2 * kMargin, 10, 10},
      {"5167: never under 5 pt", 36 - 2 * kMargin, 14, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(RunTextSize({0, 0, 180, c.height}, kFont, c.largest), c.size, 1e-9);
  }
}

TEST(TextLayoutTest, ALongLineSetsItsLabelSmallerDownToFivePointAndTheBlockIsCentredDown) {
  const TextFrame frame{13.5, 40.5, 180, 63};
  const double run = RunTextSize(frame, kFont, 14);
  const struct {
    const char* name;
    double longest;  // ems
    int lines;
    double size;
  } cases[] = {
      {"a line that fits: the run's size", 10, 3, run},
      {"a line that fits exactly", 180 / run, 5, run},
      {"a longer one: smaller, to fit", 20, 5, 9},
      {"a very long one: 5 pt", 60, 1, 5},
      {"six lines: smaller, to fit down", 10, 6, 63 / (6 * 1.164)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelTextPlace place = PlaceLabelText(frame, kFont, run, c.longest, c.lines);
    EXPECT_NEAR(place.size, c.size, 1e-9);
    EXPECT_NEAR(place.linePitch, 1.164 * place.size, 1e-9);
    const double top = place.firstBaseline - kFont.ascent * place.size;
    const double bottom = place.firstBaseline + (c.lines - 1) * place.linePitch + kFont.descent * place.size;
    EXPECT_NEAR(top, frame.height - bottom, 1e-9);  // centred down the frame
    EXPECT_GE(top, -1e-9);
  }
}

// Past 5 pt, lines that do not fit down are closed up: the block still
// stands inside the frame.
TEST(TextLayoutTest, LinesThatDoNotFitDownAtFivePointAreClosedUp) {
  const TextFrame frame{0, 0, 117, 27};
  const LabelTextPlace place = PlaceLabelText(frame, kFont, 5, 10, 6);
  EXPECT_DOUBLE_EQ(place.size, 5);
  EXPECT_LT(place.linePitch, 1.164 * 5);
  const double top = place.firstBaseline - kFont.ascent * 5;
  const double bottom = place.firstBaseline + 5 * place.linePitch + kFont.descent * 5;
  EXPECT_NEAR(top, 0, 1e-9);
  EXPECT_NEAR(bottom, 27, 1e-9);
  // A frame lower than one line of 5 pt: its line smaller, to fit it.
  const LabelTextPlace low = PlaceLabelText({0, 0, 117, 5}, kFont, 5, 10, 1);
  EXPECT_NEAR(low.size, 5 / 1.164, 1e-9);
  EXPECT_NEAR(low.firstBaseline, kFont.ascent * low.size, 1e-9);
}

TEST(TextLayoutTest, ALineStartsAtTheLeftEdgeAtTheRightWhenItRunsRightToLeftOrCentred) {
  const TextFrame frame{13.5, 40.5, 180, 63};
  const LabelTextPlace place = PlaceLabelText(frame, kFont, 10, 8, 2);
  EXPECT_DOUBLE_EQ(place.left, 0);
  EXPECT_DOUBLE_EQ(place.across, 180);
  EXPECT_DOUBLE_EQ(LineStart(frame, place, TextAlign::kLeft, false, 50), 0);
  EXPECT_DOUBLE_EQ(LineStart(frame, place, TextAlign::kLeft, true, 50), 130);
  EXPECT_DOUBLE_EQ(LineStart(frame, place, TextAlign::kCentre, false, 50), 65);
  EXPECT_DOUBLE_EQ(LineStart(frame, place, TextAlign::kCentre, true, 50), 65);
}

// On a round label the block itself, as wide as its longest line, is fitted
// inside the circle, its corners on it, and centred: a wide, short block is
// set larger than the square inside the circle would hold it. Its lines
// start at its left edge (a right-to-left one ends at its right).
TEST(TextLayoutTest, OnARoundLabelTheBlocksOwnExtentFitsInsideTheCircle) {
  const TextFrame circle{0, 0, 108, 108, 1, 0, true};
  const double run = RunTextSize(circle, kFont, 14);
  const struct {
    const char* name;
    double longest;  // ems
    int lines;
  } cases[] = {
      {"one wide line", 12, 1},
      {"two lines", 9, 2},
      {"an address of five", 10, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelTextPlace place = PlaceLabelText(circle, kFont, run, c.longest, c.lines);
    const double height = (c.lines - 1) * place.linePitch + 1.164 * place.size;
    const double width = c.longest * place.size;
    EXPECT_NEAR(std::hypot(width / 2, height / 2), 54, 1e-9);  // its corners on the circle
    EXPECT_GT(width, 108 / std::sqrt(2.0));                      // wider than the square
    EXPECT_NEAR(place.across, width, 1e-9);
    EXPECT_NEAR(place.left, (108 - width) / 2, 1e-9);
    const double top = place.firstBaseline - kFont.ascent * place.size;
    EXPECT_NEAR(top, 108 - (top + height), 1e-9);  // centred down
    EXPECT_DOUBLE_EQ(LineStart(circle, place, TextAlign::kLeft, false, width / 2), place.left);
    EXPECT_DOUBLE_EQ(LineStart(circle, place, TextAlign::kLeft, true, width / 2), place.left + width / 2);
  }
  // A short block keeps the run's size; one too wide at 5 pt has the
  // chord at its height, and its lines past that are cut by the caller.
  EXPECT_DOUBLE_EQ(PlaceLabelText(circle, kFont, run, 3, 2).size, run);
  const LabelTextPlace wide = PlaceLabelText(circle, kFont, run, 40, 3);
  EXPECT_DOUBLE_EQ(wide.size, 5);
  const double half = (2 * 1.164 * 5 + 1.164 * 5) / 2;
  EXPECT_NEAR(wide.across, 2 * std::sqrt(54 * 54 - half * half), 1e-9);
  EXPECT_NEAR(wide.left, 54 - wide.across / 2, 1e-9);
}

// One notion of the smallest line, from the font's own ascent and descent:
// a stock's margin shrunk to leave it (FitMargins) leaves a frame whose
// line is set at 5 pt exactly, in a font whose line is taller than DejaVu's
// (Noto Sans, fontconfig's sans-serif on Debian 12) as in DejaVu.
TEST(TextLayoutTest, AStocksMarginShrunkForTheSmallestLineLeavesItsLineAtFivePoint) {
  const double mm = Millimetres(1);
  for (const LineMetrics& font : {kFont, LineMetrics{1.069, 0.293, 1.362}}) {
    SCOPED_TRACE(font.ascent + font.descent);
    Stock stock;
    stock.pageWidth = 210 * mm;
    stock.pageHeight = 297 * mm;
    stock.labelWidth = 16 * mm;
    stock.labelHeight = 3 * mm;  // Hisago OP2505's labels
    stock.grids = {{1, 1, 10 * mm, 10 * mm, 0, 0}};
    PlaceLabels(stock);
    const double smallest = SmallestLineHeight(font);
    EXPECT_DOUBLE_EQ(smallest, 5 * (font.ascent + font.descent));
    const Margins margins = FitMargins(stock, std::nullopt, std::nullopt, false, smallest);
    const TextFrame frame = TextFrameOf(LabelTextArea(stock, 0, margins, false), 0, 0);
    EXPECT_NEAR(frame.height, smallest, 2e-3);
    const LabelTextPlace place = PlaceLabelText(frame, font, RunTextSize(frame, font, 14), 3, 1);
    EXPECT_NEAR(place.size, 5, 2e-3);
    EXPECT_GE(place.firstBaseline - font.ascent * place.size, -1e-9);
  }
}

}  // namespace
}  // namespace korvan
