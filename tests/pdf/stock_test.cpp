// The label stocks: the check that refuses a stock whose labels leave the
// paper or overlap, where each label of a run goes, how the form sets text
// on a label, and the area of each label that text may stand in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "pdf/stock_setting.h"
#include "pdf/stock.h"
#include "pdf/stock_catalogue.h"

namespace korvan {
namespace {

constexpr double kLetterWidth = 612, kLetterHeight = 792;             // 8-1/2 x 11 in
constexpr double kA4Width = 595.2756, kA4Height = 841.8898;          // 210 x 297 mm
constexpr double kTolerance = Millimetres(0.1);

// A length in points to two places, as the tables show it.
std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}


// Every sheet's labels lie on its paper, do not overlap, and stand in the
// middle of it as the makers cut them: a mistyped size or margin shows here.
TEST(StockTest, EveryBuiltInSheetFitsItsPaperCentredWithoutOverlap) {
  int letter = 0, a4 = 0;
  for (const BuiltInStock& entry : kBuiltInStocks) {
    SCOPED_TRACE(std::string(entry.name));
    const Stock stock = *BuiltInStockNamed(entry.name);
    EXPECT_EQ(StockProblem(stock), std::nullopt);
    EXPECT_EQ(stock.LabelsPerPage(), entry.columns * entry.rows);
    if (entry.name == "roll") continue;
    const bool isLetter = std::abs(stock.pageWidth - kLetterWidth) < 0.01 && std::abs(stock.pageHeight - kLetterHeight) < 0.01;
    const bool isA4 = std::abs(stock.pageWidth - kA4Width) < 0.01 && std::abs(stock.pageHeight - kA4Height) < 0.01;
    EXPECT_TRUE(isLetter || isA4);
    EXPECT_EQ(stock.metric, isA4);
    letter += isLetter ? 1 : 0;
    a4 += isA4 ? 1 : 0;
    EXPECT_GE(entry.horizontalPitch, entry.labelWidth);
    EXPECT_GE(entry.verticalPitch, entry.labelHeight);
    const LabelCorner& last = stock.corners.back();
    EXPECT_NEAR(stock.pageWidth - (last.x + stock.labelWidth), entry.left, kTolerance);
    EXPECT_NEAR(stock.pageHeight - (last.y + stock.labelHeight), entry.top, kTolerance);
  }
  EXPECT_GE(letter, 3);
  EXPECT_GE(a4, 3);
}

// The continuous labels: 15/16 in high on a 1 in pitch, so the margin and
// the outline measure from the label and the 1/16 in gap lies below it.
TEST(StockTest, TheRollIsALabelOfFifteenSixteenthsOnAOneInchPitchOneAPage) {
  const Stock roll = RollStock();
  EXPECT_EQ(roll.name, "roll");
  EXPECT_DOUBLE_EQ(roll.pageWidth, 252);
  EXPECT_DOUBLE_EQ(roll.pageHeight, 72);
  EXPECT_DOUBLE_EQ(roll.labelWidth, 252);
  EXPECT_DOUBLE_EQ(roll.labelHeight, 67.5);
  ASSERT_EQ(roll.LabelsPerPage(), 1);
  EXPECT_DOUBLE_EQ(roll.corners[0].y, 0);
  const TextArea area = LabelTextArea(roll, 0, {roll.margin, roll.margin}, false);
  EXPECT_DOUBLE_EQ(area.y, 4.5);
  EXPECT_DOUBLE_EQ(area.height, 67.5 - 9);
}

// A stock of one grid, made by hand.
Stock Grid(double width, double height, StockGrid grid, StockShape shape = StockShape::kRectangle) {
  Stock stock;
  stock.name = "test";
  stock.pageWidth = kA4Width;
  stock.pageHeight = kA4Height;
  stock.metric = true;
  stock.labelWidth = width;
  stock.labelHeight = height;
  stock.shape = shape;
  stock.grids = {grid};
  PlaceLabels(stock);
  return stock;
}

struct ProblemCase {
  const char* name;
  Stock stock;
  const char* exact;      // a custom stock's check; empty: no problem
  const char* catalogue;  // a catalogue template's
};

// A custom stock must fit exactly; a catalogue's template may pass its
// paper by up to 5 mm and its labels overlap by a sliver.
TEST(StockTest, AStockWhoseLabelsLeaveThePaperOrOverlapIsRefusedWithTheReason) {
  const double mm = Millimetres(1);
  const double inf = std::numeric_limits<double>::infinity();
  Stock hugePaper = Grid(50 * mm, 50 * mm, {1, 1, 0, 0, 0, 0});
  hugePaper.pageWidth = Inches(200.01);
  Stock cd = Grid(117 * mm, 117 * mm, {1, 2, 46 * mm, 20 * mm, 0, 120 * mm}, StockShape::kCd);
  cd.discRadius = 58.5 * mm;
  cd.holeRadius = 20.5 * mm;
  Stock cdTouching = cd;
  cdTouching.grids = {{1, 2, 46 * mm, 20 * mm, 0, 110 * mm}};
  PlaceLabels(cdTouching);
  Stock cdHole = cd;
  cdHole.holeRadius = 60 * mm;
  Stock cutCds = Grid(60 * mm, 117 * mm, {2, 1, 10 * mm, 10 * mm, 61 * mm, 0}, StockShape::kCd);
  cutCds.discRadius = 58.5 * mm;  // discs that would meet, cut to cards that do not
  // Two ellipses whose boxes overlap, and they do not.
  Stock ellipses = Grid(60 * mm, 40 * mm, {1, 1, 0, 0, 0, 0}, StockShape::kEllipse);
  ellipses.grids.push_back({1, 1, 45 * mm, 28 * mm, 0, 0});
  PlaceLabels(ellipses);
  const std::vector<ProblemCase> cases = {
      {"labels that touch", Grid(70 * mm, 297 * mm, {3, 1, 0, 0, 70 * mm, 0}), "", ""},
      {"a sliver past the edge, as catalogues round", Grid(70.3 * mm, 38 * mm, {3, 1, 0, 0, 70 * mm, 0}),
       "its labels do not fit its paper: label 3 of 3 passes the paper's right edge by 0.3 mm", ""},
      {"3 mm past the right edge", Grid(71 * mm, 38 * mm, {3, 1, 0, 0, 71 * mm, 0}),
       "its labels do not fit its paper: label 3 of 3 passes the paper's right edge by 3 mm", ""},
      {"6 mm past the right edge", Grid(72 * mm, 38 * mm, {3, 1, 0, 0, 72 * mm, 0}),
       "its labels do not fit its paper: label 3 of 3 passes the paper's right edge by 6 mm",
       "its labels do not fit its paper: label 3 of 3 passes the paper's right edge by 6 mm"},
      {"past the bottom", Grid(50 * mm, 100 * mm, {1, 3, 0, 0, 0, 100 * mm}),
       "its labels do not fit its paper: label 3 of 3 passes the paper's bottom edge by 3 mm", ""},
      {"left of the paper", Grid(50 * mm, 50 * mm, {1, 1, -2 * mm, 0, 0, 0}),
       "its labels do not fit its paper: label 1 of 1 passes the paper's left edge by 2 mm", ""},
      {"rows that overlap", Grid(50 * mm, 40 * mm, {2, 2, 0, 0, 50 * mm, 38 * mm}),
       "its labels overlap: label 1 of 4 and label 3 (the pitch is smaller than the label)",
       "its labels overlap: label 1 of 4 and label 3 (the pitch is smaller than the label)"},
      {"rows that overlap by a sliver", Grid(50 * mm, 40 * mm, {2, 2, 0, 0, 50 * mm, 39.8 * mm}),
       "its labels overlap: label 1 of 4 and label 3 (the pitch is smaller than the label)", ""},
      {"round labels that touch across the diagonal", Grid(40 * mm, 40 * mm, {3, 3, 0, 0, 30 * mm, 30 * mm}, StockShape::kRound),
       "its labels overlap: label 1 of 9 and label 2 (the pitch is smaller than the label)",
       "its labels overlap: label 1 of 9 and label 2 (the pitch is smaller than the label)"},
      {"round labels packed at their diameter", Grid(40 * mm, 40 * mm, {4, 6, 0, 0, 40 * mm, 40 * mm}, StockShape::kRound), "", ""},
      {"ellipses whose rows overlap", Grid(60 * mm, 40 * mm, {2, 2, 0, 0, 60 * mm, 36 * mm}, StockShape::kEllipse),
       "its labels overlap: label 1 of 4 and label 3 (the pitch is smaller than the label)",
       "its labels overlap: label 1 of 4 and label 3 (the pitch is smaller than the label)"},
      {"ellipses whose boxes overlap", ellipses, "", ""},
      {"two CDs", cd, "", ""},
      {"CDs that overlap", cdTouching, "its labels overlap: label 1 of 2 and label 2 (the pitch is smaller than the label)",
       "its labels overlap: label 1 of 2 and label 2 (the pitch is smaller than the label)"},
      {"a CD whose hole is wider than it", cdHole, "its labels' hole is not inside the disc",
       "its labels' hole is not inside the disc"},
      {"CDs cut to cards side by side", cutCds, "", ""},
      {"a label of no size", Grid(0, 40 * mm, {1, 1, 0, 0, 0, 0}), "its labels have no size", "its labels have no size"},
      {"a label of endless size", Grid(inf, 40 * mm, {1, 1, 0, 0, 0, 0}), "its labels have no size", "its labels have no size"},
      {"a paper past 200 in", hugePaper, "its paper is larger than PDF readers open (200 in, 5080 mm, a side)",
       "its paper is larger than PDF readers open (200 in, 5080 mm, a side)"},
  };
  for (const ProblemCase& c : cases) {
    EXPECT_EQ(StockProblem(c.stock, StockFit::kExact).value_or(""), c.exact) << c.name;
    EXPECT_EQ(StockProblem(c.stock, StockFit::kCatalogue).value_or(""), c.catalogue) << c.name;
  }
}

struct PlaceCase {
  const char* stock;
  long long slot;
  long long page;
  double x, y;  // inches from the page's top left
};

TEST(StockTest, LabelsGoLeftToRightThenDownThenOntoTheNextPage) {
  const std::vector<PlaceCase> cases = {
      {"roll", 0, 0, 0, 0},
      {"roll", 7, 7, 0, 0},
      {"5160", 0, 0, 0.1875, 0.5},
      {"5160", 1, 0, 2.9375, 0.5},
      {"5160", 2, 0, 5.6875, 0.5},
      {"5160", 3, 0, 0.1875, 1.5},
      {"5160", 29, 0, 5.6875, 9.5},
      {"5160", 30, 1, 0.1875, 0.5},
      {"5163", 9, 0, 4.34375, 8.5},
  };
  for (const PlaceCase& c : cases) {
    const LabelPlace place = PlaceOfSlot(*BuiltInStockNamed(c.stock), c.slot);
    EXPECT_EQ(place.page, c.page) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.x, Inches(c.x), 1e-9) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.y, Inches(c.y), 1e-9) << c.stock << " slot " << c.slot;
  }
}

// Two grids whose rows interleave, as a catalogue's staggered sheets have:
// the labels are printed row by row across both.
TEST(StockTest, TheLabelsOfSeveralGridsArePrintedRowByRow) {
  Stock stock = Grid(50, 20, {2, 2, 0, 0, 100, 40});
  stock.grids.push_back({2, 2, 50, 20, 100, 40});
  PlaceLabels(stock);
  std::string order;
  for (const LabelCorner& corner : stock.corners) order += "(" + Points(corner.x) + "," + Points(corner.y) + ")";
  EXPECT_EQ(order,
            "(0.00,0.00)(100.00,0.00)(50.00,20.00)(150.00,20.00)(0.00,40.00)(100.00,40.00)(50.00,60.00)(150.00,60.00)");
}

struct LayoutCase {
  const char* stock;
  int columns;
  double characterPitch, linePitch, glyphScale;
};

TEST(StockTest, TheFormIsTenToTheInchAndSixLinesUnlessTheLabelIsSmaller) {
  const std::vector<LayoutCase> cases = {
      {"roll", 35, 7.2, 12, 1},        // 3-1/2 in: exactly 35 at 10 to the inch
      {"5161", 40, 7.2, 12, 1},        // 4 in: wider, more columns
      {"5160", 35, 5.4, 12, 0.75},     // 2-5/8 in: closer columns, lines as on the form
      {"5167", 35, 3.6, 6, 0.5},       // 1-3/4 x 1/2 in: both closer
      {"l7651", 35, 3.08571, 10.0157, 0.428571},
  };
  for (const LayoutCase& c : cases) {
    const LabelTextLayout layout = TextLayoutOf(*BuiltInStockNamed(c.stock));
    EXPECT_EQ(layout.columns, c.columns) << c.stock;
    EXPECT_NEAR(layout.characterPitch, c.characterPitch, 1e-4) << c.stock;
    EXPECT_NEAR(layout.linePitch, c.linePitch, 1e-4) << c.stock;
    EXPECT_NEAR(layout.glyphScale, c.glyphScale, 1e-6) << c.stock;
  }
  for (const BuiltInStock& entry : kBuiltInStocks) {
    const Stock stock = *BuiltInStockNamed(entry.name);
    const LabelTextLayout layout = TextLayoutOf(stock);
    EXPECT_GE(layout.columns, kColumnsThatMustFit) << stock.name;
    EXPECT_LE(layout.columns * layout.characterPitch, stock.labelWidth + 1e-9) << stock.name;
    // The roll's form runs on through the gap below its label.
    const double formHeight = stock.LabelsPerPage() == 1 ? stock.pageHeight : stock.labelHeight;
    EXPECT_LE(kLinesPerLabel * layout.linePitch, formHeight + 1e-9) << stock.name;
  }
}

// ------------------------------------------------------------ the text area

// Whether (x, y), from a label's top-left corner, stands on the shape at
// least `margin` inside its edge (and outside a CD's hole by as much).
bool InsideTheShape(const Stock& stock, double x, double y, double margin) {
  const double cx = stock.labelWidth / 2, cy = stock.labelHeight / 2;
  switch (stock.shape) {
    case StockShape::kEllipse: {
      // Every point of the edge, sampled, stands at least `margin` away.
      const double a = stock.labelWidth / 2, b = stock.labelHeight / 2;
      if (std::pow((x - cx) / a, 2) + std::pow((y - cy) / b, 2) > 1) return false;
      for (int step = 0; step < 1440; ++step) {
        const double angle = 2 * M_PI * step / 1440;
        if (std::hypot(cx + a * std::cos(angle) - x, cy + b * std::sin(angle) - y) < margin - 1e-6) return false;
      }
      return true;
    }
    case StockShape::kCd: {
      const double distance = std::hypot(x - cx, y - cy);
      return distance <= stock.discRadius - margin + 1e-6 && distance >= stock.holeRadius + margin - 1e-6 &&
             std::abs(x - cx) <= cx - margin + 1e-6 && std::abs(y - cy) <= cy - margin + 1e-6;
    }
    default:
      return x >= margin - 1e-6 && y >= margin - 1e-6 && x <= stock.labelWidth - margin + 1e-6 &&
             y <= stock.labelHeight - margin + 1e-6;
  }
}

// The largest rectangle found by trying them: for an ellipse centred ones
// of every width; for a CD those from the hole's top up, every height.
double LargestAreaTried(const Stock& stock, double margin) {
  double best = 0;
  const double cx = stock.labelWidth / 2, cy = stock.labelHeight / 2;
  constexpr int kTries = 800;
  for (int step = 1; step < kTries; ++step) {
    if (stock.shape == StockShape::kEllipse) {
      const double halfWidth = (stock.labelWidth / 2 - margin) * step / kTries;
      double low = 0, high = stock.labelHeight / 2;
      for (int n = 0; n < 40; ++n) {
        const double middle = (low + high) / 2;
        (InsideTheShape(stock, cx + halfWidth, cy + middle, margin) ? low : high) = middle;
      }
      best = std::max(best, 4 * halfWidth * low);
    } else {
      const double top = cy - stock.holeRadius - margin - (cy - stock.holeRadius - margin) * step / kTries;
      double low = 0, high = stock.labelWidth / 2;
      for (int n = 0; n < 40; ++n) {
        const double middle = (low + high) / 2;
        (InsideTheShape(stock, cx + middle, top, margin) ? low : high) = middle;
      }
      best = std::max(best, 2 * low * (cy - stock.holeRadius - margin - top));
    }
  }
  return best;
}

Stock OneLabel(StockShape shape, double width, double height, double disc = 0, double hole = 0) {
  Stock stock = Grid(width, height, {1, 1, Millimetres(20), Millimetres(20), 0, 0}, shape);
  stock.discRadius = disc;
  stock.holeRadius = hole;
  return stock;
}

// On a CD label and an ellipse the text area is the largest rectangle the
// shape holds inside the margin (above a CD's hole), as trying every one
// finds it; each corner of it stands on the shape.
TEST(LabelTextAreaTest, OnACdOrAnEllipseTheLargestRectangleInsideTheMarginAboveTheHole) {
  const double mm = Millimetres(1);
  const struct {
    const char* name;
    Stock stock;
    double margin;
  } cases[] = {
      {"a CD", OneLabel(StockShape::kCd, 117 * mm, 117 * mm, 58.5 * mm, 20.5 * mm), 4.5},
      {"a CD with a small hole", OneLabel(StockShape::kCd, 117 * mm, 117 * mm, 58.5 * mm, 8.5 * mm), 2 * mm},
      {"a CD cut to a card", OneLabel(StockShape::kCd, 60 * mm, 78 * mm, 39 * mm, 11 * mm), 2 * mm},
      {"a CD cut low", OneLabel(StockShape::kCd, 117 * mm, 70 * mm, 58.5 * mm, 8 * mm), 1 * mm},
      {"an ellipse", OneLabel(StockShape::kEllipse, 2.5 * 72, 1.75 * 72), 4.5},
      {"a narrow ellipse", OneLabel(StockShape::kEllipse, 150 * mm, 30 * mm), 3 * mm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextArea area = LabelTextArea(c.stock, 0, {c.margin, c.margin}, false);
    ASSERT_FALSE(area.Empty());
    EXPECT_FALSE(area.round);
    for (const double x : {area.x, area.x + area.width}) {
      for (const double y : {area.y, area.y + area.height}) {
        EXPECT_TRUE(InsideTheShape(c.stock, x, y, c.margin)) << x << "," << y;
      }
    }
    if (c.stock.shape == StockShape::kCd) {
      EXPECT_LE(area.y + area.height, c.stock.labelHeight / 2 - c.stock.holeRadius - c.margin + 1e-6);
    }
    const double tried = LargestAreaTried(c.stock, c.margin);
    EXPECT_NEAR(area.width * area.height, tried, tried * 2e-3);
  }
}

struct AreaCase {
  const char* name;
  Stock stock;
  std::size_t label;
  double margin;
  TextArea expected;  // points
};

// A rectangle's area is the label inside its margin; a label that passes
// the paper keeps its text on the part of it on the paper, inside the
// margin from the paper's edge too; a round label keeps its circle, or
// where the paper cuts it, the square inside it.
TEST(LabelTextAreaTest, InsideTheMarginAndOnThePaper) {
  const double mm = Millimetres(1);
  const double a4Height = 297 * mm;
  Stock roundPast = Grid(40 * mm, 40 * mm, {1, 1, -10 * mm, 10 * mm, 0, 0}, StockShape::kRound);
  const double square = (40 * mm - 2 * 2 * mm) / std::sqrt(2.0);  // inside the circle inside the margin
  const std::vector<AreaCase> cases = {
      {"a label on its paper", Grid(70 * mm, 38 * mm, {3, 1, 0, 0, 70 * mm, 0}), 2, 2 * mm,
       {2 * mm, 2 * mm, 66 * mm, 34 * mm, false}},
      {"past the bottom by 3 mm", Grid(105 * mm, 42.857 * mm, {2, 7, 0, 3 * mm, 105 * mm, 42.857 * mm}), 13, 2 * mm,
       {2 * mm, 2 * mm, 101 * mm, a4Height - (3 * mm + 6 * 42.857 * mm) - 4 * mm, false}},
      {"past the left edge by 2 mm", Grid(50 * mm, 50 * mm, {1, 1, -2 * mm, 0, 0, 0}), 0, 1.5 * mm,
       {3.5 * mm, 1.5 * mm, 45 * mm, 47 * mm, false}},
      {"round, on its paper", Grid(40 * mm, 40 * mm, {1, 1, 0, 0, 0, 0}, StockShape::kRound), 0, 2 * mm,
       {2 * mm, 2 * mm, 36 * mm, 36 * mm, true}},
      {"round, past the left edge by 10 mm", roundPast, 0, 2 * mm,
       {12 * mm, 20 * mm - square / 2, 20 * mm + square / 2 - 12 * mm, square, false}},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextArea area = LabelTextArea(c.stock, c.label, {c.margin, c.margin}, false);
    // To the rounding of the A4 of these stocks.
    EXPECT_NEAR(area.x, c.expected.x, 1e-3);
    EXPECT_NEAR(area.y, c.expected.y, 1e-3);
    EXPECT_NEAR(area.width, c.expected.width, 1e-3);
    EXPECT_NEAR(area.height, c.expected.height, 1e-3);
    EXPECT_EQ(area.round, c.expected.round);
  }
}

// Turned, the text's margins swap on the page: margin-x lies along the
// label's height, margin-y across its width; a CD's rectangle stands beside
// the hole (above it as the text stands), the upright one turned about the
// centre; a curved edge keeps the larger margin.
TEST(LabelTextAreaTest, TurnedTheMarginsFollowTheTextAndACdsRectangleStandsBesideTheHole) {
  const double mm = Millimetres(1);
  const Stock dymo = OneLabel(StockShape::kRectangle, 28 * mm, 89 * mm);
  const Stock past = Grid(50 * mm, 50 * mm, {1, 1, -2 * mm, 0, 0, 0});
  const Stock round = OneLabel(StockShape::kRound, 40 * mm, 40 * mm);
  const struct {
    const char* name;
    Stock stock;
    Margins margins;
    TextArea expected;  // points, turned as it says
  } cases[] = {
      {"upright", dymo, {17, 4.5}, {17, 4.5, 28 * mm - 34, 89 * mm - 9, false, false}},
      {"turned", dymo, {17, 4.5}, {4.5, 17, 28 * mm - 9, 89 * mm - 34, false, true}},
      {"turned, past the left edge by 2 mm", past, {3 * mm, 1 * mm}, {3 * mm, 3 * mm, 46 * mm, 44 * mm, false, true}},
      {"round, turned", round, {2 * mm, 4 * mm}, {4 * mm, 4 * mm, 32 * mm, 32 * mm, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextArea area = LabelTextArea(c.stock, 0, c.margins, c.expected.turned);
    EXPECT_NEAR(area.x, c.expected.x, 1e-9);
    EXPECT_NEAR(area.y, c.expected.y, 1e-9);
    EXPECT_NEAR(area.width, c.expected.width, 1e-9);
    EXPECT_NEAR(area.height, c.expected.height, 1e-9);
    EXPECT_EQ(area.round, c.expected.round);
    EXPECT_EQ(area.turned, c.expected.turned);
  }
  for (const Stock& cd : {OneLabel(StockShape::kCd, 117 * mm, 117 * mm, 58.5 * mm, 20.5 * mm),
                          OneLabel(StockShape::kCd, 60 * mm, 78 * mm, 39 * mm, 11 * mm)}) {
    SCOPED_TRACE(cd.labelWidth);
    const TextArea upright = LabelTextArea(cd, 0, {4.5, 4.5}, false);
    const TextArea turned = LabelTextArea(cd, 0, {4.5, 4.5}, true);
    ASSERT_FALSE(turned.Empty());
    EXPECT_LE(turned.x + turned.width, cd.labelWidth / 2 - cd.holeRadius - 4.5 + 1e-9);
    for (const double x : {turned.x, turned.x + turned.width}) {
      for (const double y : {turned.y, turned.y + turned.height}) {
        EXPECT_TRUE(InsideTheShape(cd, x, y, 4.5)) << x << "," << y;
      }
    }
    if (cd.labelWidth == cd.labelHeight) {
      EXPECT_NEAR(turned.x, upright.y, 1e-9);
      EXPECT_NEAR(turned.y, cd.labelWidth - upright.x - upright.width, 1e-9);
      EXPECT_NEAR(turned.width, upright.height, 1e-9);
      EXPECT_NEAR(turned.height, upright.width, 1e-9);
    }
  }
}

// rotate=auto turns the text of a label whose text area, upright, is taller
// than it is wide: not a round label's, nor a CD's above its hole, even on
// a card cut narrower than it is high.
TEST(LabelTextAreaTest, AutoTurnsTheTextOfALabelWhoseUprightAreaIsTallerThanWide) {
  const double mm = Millimetres(1);
  const struct {
    const char* name;
    Stock stock;
    bool taller;
  } cases[] = {
      {"DYMO 99010, 28 x 89 mm", OneLabel(StockShape::kRectangle, 28 * mm, 89 * mm), true},
      {"the roll", RollStock(), false},
      {"a square", OneLabel(StockShape::kRectangle, 30 * mm, 30 * mm), false},
      {"round", OneLabel(StockShape::kRound, 40 * mm, 40 * mm), false},
      {"a tall ellipse", OneLabel(StockShape::kEllipse, 68 * mm, 102 * mm), true},
      {"a CD", OneLabel(StockShape::kCd, 117 * mm, 117 * mm, 58.5 * mm, 20.5 * mm), false},
      {"a CD cut to a card", OneLabel(StockShape::kCd, 60 * mm, 78 * mm, 39 * mm, 11 * mm), false},
  };
  for (const auto& c : cases) EXPECT_EQ(TallerThanWide(c.stock), c.taller) << c.name;
}

// Told once for a catalogue's sheet: how far past the paper its labels go,
// when it is more than a catalogue's rounding.
TEST(LabelTextAreaTest, HowFarLabelsPassThePaperIsToldPastAMillimetre) {
  const double mm = Millimetres(1);
  EXPECT_EQ(PastThePaper(Grid(70.3 * mm, 38 * mm, {3, 1, 0, 0, 70 * mm, 0})), std::nullopt);
  EXPECT_EQ(PastThePaper(Grid(105 * mm, 42.6 * mm, {2, 7, 0, 0, 105 * mm, 42.6 * mm})),
            "its labels pass the paper's bottom edge by up to 1.2 mm");
  EXPECT_EQ(PastThePaper(Grid(50 * mm, 50 * mm, {1, 1, -2 * mm, 0, 0, 0})), "its labels pass the paper's left edge by up to 2 mm");
}

// A stock's own margin that leaves no room shrinks to the largest that
// leaves the least room (here 6 pt): on a rectangle half of what is left,
// on a CD what the search finds; one that leaves room stays, and so does a
// side the setting names, the stock's own margin shrinking on the others.
TEST(LabelTextAreaTest, AMarginThatLeavesNoRoomShrinksToTheLargestThatLeavesTheLeastRoom) {
  const double mm = Millimetres(1);
  constexpr double kLeast = 6;
  const Stock tiny = Grid(16 * mm, 3 * mm, {4, 20, 0, 0, 20 * mm, 6 * mm});
  const Margins fitted = FitMargins(tiny, std::nullopt, std::nullopt, false, kLeast);
  EXPECT_NEAR(fitted.x, (3 * mm - kLeast) / 2, 1e-3);
  EXPECT_NEAR(fitted.y, (3 * mm - kLeast) / 2, 1e-3);
  // Named across: kept, the stock's own shrinking down only; named down,
  // the one that leaves no room, kept all the same.
  const Margins across = FitMargins(tiny, 2 * mm, std::nullopt, false, kLeast);
  EXPECT_EQ(across.x, 2 * mm);
  EXPECT_NEAR(across.y, (3 * mm - kLeast) / 2, 1e-3);
  const Margins down = FitMargins(tiny, std::nullopt, 1.2 * mm, false, kLeast);
  EXPECT_EQ(down.y, 1.2 * mm);
  EXPECT_EQ(down.x, 0);
  // Turned, the label's 3 mm lie along the lines: the stock's own margin
  // before and after them shrinks.
  const Margins turned = FitMargins(tiny, std::nullopt, 1 * mm, true, kLeast);
  EXPECT_NEAR(turned.x, (3 * mm - kLeast) / 2, 1e-3);
  EXPECT_EQ(turned.y, 1 * mm);
  Stock fine = Grid(63.5 * mm, 38.1 * mm, {1, 1, 0, 0, 0, 0});
  fine.margin = 3 * mm;
  EXPECT_EQ(FitMargins(fine, std::nullopt, std::nullopt, false, kLeast).x, 3 * mm);
  const Stock smallest = Grid(3, 2 * mm, {1, 1, 0, 0, 0, 0});
  EXPECT_EQ(FitMargins(smallest, std::nullopt, std::nullopt, false, kLeast).x, 0);
  const Stock cd = OneLabel(StockShape::kCd, 40 * mm, 40 * mm, 20 * mm, 15 * mm);  // a ring 5 mm wide
  const Margins ring = FitMargins(cd, std::nullopt, std::nullopt, false, kLeast);
  const TextArea area = LabelTextArea(cd, 0, ring, false);
  EXPECT_NEAR(std::min(area.width, area.height), kLeast, 0.01);
  EXPECT_LT(ring.x, kDefaultMargin);
}

}  // namespace
}  // namespace korvan
