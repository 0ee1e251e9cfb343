// The label layout's arithmetic: the size that fits both ways between 5 and
// 12 pt, the block centred, lines closed up or cut only at 5 pt, and a round
// label's block inside its circle.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/text_layout.h"

namespace korvan {
namespace {

// DejaVu Sans Mono's measures.
constexpr FontMetrics kFont{0.60205, 0.92822, 0.23584};
constexpr double kLine = kFont.ascent + kFont.descent;

struct LayoutCase {
  const char* name;
  LabelBox box;
  int longest, lines;
  double size;   // expected
  int columns;   // expected
  bool closedUp;
};

TEST(LabelLayoutTest, OneSizeFitsBothWaysBetweenFiveAndTwelvePointCentredAsABlock) {
  const double m = Inches(1.0 / 16);
  const LabelBox roll{0, 0, 252, 72, StockShape::kRectangle, m};
  const LabelBox sheet5160{13.5, 36, 189, 72, StockShape::kRectangle, m};
  const LabelBox big5163{11.25, 36, 288, 144, StockShape::kRectangle, m};
  const LabelBox small5167{21.6, 36, 126, 36, StockShape::kRectangle, m};
  const std::vector<LayoutCase> cases = {
      {"roll, three short lines: 35 across binds", roll, 17, 3, 243 / (35 * kFont.advance), 35, false},
      {"roll, five lines: the lines down bind", roll, 17, 5, 63 / (5 * kLine), 37, false},
      {"5160: 35 across in 180 points", sheet5160, 20, 3, 180 / (35 * kFont.advance), 35, false},
      {"5160, a line of 50: smaller, whole", sheet5160, 50, 3, 180 / (50 * kFont.advance), 50, false},
      {"5160, a line of 80: 5 pt, 59 fit", sheet5160, 80, 3, 5, 59, false},
      {"5163, one line: no more than 12 pt", big5163, 6, 1, 12, 38, false},
      {"5167, five lines: 5 pt, closed up", small5167, 17, 5, 5, 38, true},
      {"5167, one line", small5167, 17, 1, 117 / (35 * kFont.advance), 35, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelTextSetting set = SetLabelText(c.box, kFont, c.longest, c.lines);
    EXPECT_NEAR(set.size, c.size, 1e-9);
    EXPECT_EQ(set.columns, c.columns);
    EXPECT_NEAR(set.characterPitch, kFont.advance * set.size, 1e-9);
    const double width = std::min(c.longest, set.columns) * set.characterPitch;
    const double height = (c.lines - 1) * set.linePitch + kLine * set.size;
    const double top = set.firstBaseline - kFont.ascent * set.size;
    // Inside the margin, centred both ways.
    EXPECT_GE(set.left, c.box.x + c.box.margin - 1e-9);
    EXPECT_LE(set.left + width, c.box.x + c.box.width - c.box.margin + 1e-9);
    EXPECT_GE(top, c.box.y + c.box.margin - 1e-9);
    EXPECT_LE(top + height, c.box.y + c.box.height - c.box.margin + 1e-9);
    EXPECT_NEAR(set.left + width / 2, c.box.x + c.box.width / 2, 1e-9);
    EXPECT_NEAR(top + height / 2, c.box.y + c.box.height / 2, 1e-9);
    EXPECT_EQ(set.linePitch < kLine * set.size - 1e-9, c.closedUp);
    EXPECT_LE(set.columns * set.characterPitch, c.box.width - 2 * c.box.margin + 1e-9);
  }
}

// On a circle the block's corners stay inside the circle the margin leaves,
// at any size; a block too tall for it at 5 pt is closed up into the square
// inside the circle.
TEST(LabelLayoutTest, ARoundLabelsBlockStaysInsideItsCircle) {
  const double diameter = Millimetres(40), m = Inches(1.0 / 16);
  const double radius = diameter / 2 - m;
  const LabelBox round{100, 100, diameter, diameter, StockShape::kRound, m};
  for (const int lines : {1, 3, 5, 6}) {
    for (const int longest : {5, 35, 60}) {
      SCOPED_TRACE(std::to_string(lines) + " lines, the longest " + std::to_string(longest));
      const LabelTextSetting set = SetLabelText(round, kFont, longest, lines);
      EXPECT_GE(set.size, kSmallestCharacterSize);
      const double width = std::min(longest, set.columns) * set.characterPitch;
      const double height = (lines - 1) * set.linePitch + kLine * set.size;
      const double top = set.firstBaseline - kFont.ascent * set.size;
      const double centre = 100 + diameter / 2;
      EXPECT_LE(std::hypot(set.left - centre, top - centre), radius + 1e-6);
      EXPECT_LE(std::hypot(set.left + width - centre, top + height - centre), radius + 1e-6);
      EXPECT_NEAR(set.left + width / 2, centre, 1e-9);
      EXPECT_NEAR(top + height / 2, centre, 1e-9);
    }
  }
}

}  // namespace
}  // namespace korvan
