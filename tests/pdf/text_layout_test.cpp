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

TEST(TextFrameTest, ALabelsFrameIsItsBoxLessTheMarginOrTheSquareInsideARoundOnesCircle) {
  const TextFrame sheet = TextFrameOf({13.5, 36, 189, 72, StockShape::kRectangle, kMargin});
  EXPECT_DOUBLE_EQ(sheet.x, 13.5 + kMargin);
  EXPECT_DOUBLE_EQ(sheet.y, 36 + kMargin);
  EXPECT_DOUBLE_EQ(sheet.width, 189 - 2 * kMargin);
  EXPECT_DOUBLE_EQ(sheet.height, 72 - 2 * kMargin);
  const TextFrame round = TextFrameOf({100, 200, 120, 120, StockShape::kRound, 6});
  const double side = 108 / std::sqrt(2.0);
  EXPECT_NEAR(round.width, side, 1e-9);
  EXPECT_NEAR(round.height, side, 1e-9);
  // Centred: its corners on the circle the margin leaves.
  EXPECT_NEAR(std::hypot(round.x - 160, round.y - 260), 54, 1e-9);
  EXPECT_NEAR(round.x + side / 2, 160, 1e-9);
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
  EXPECT_DOUBLE_EQ(LineStart(frame, TextAlign::kLeft, false, 50), 0);
  EXPECT_DOUBLE_EQ(LineStart(frame, TextAlign::kLeft, true, 50), 130);
  EXPECT_DOUBLE_EQ(LineStart(frame, TextAlign::kCentre, false, 50), 65);
  EXPECT_DOUBLE_EQ(LineStart(frame, TextAlign::kCentre, true, 50), 65);
}

}  // namespace
}  // namespace korvan
