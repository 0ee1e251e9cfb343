// The label stocks: the setting that chooses one, the table's sheets against
// their paper, where each label of a run goes, and how text is set on it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/label_stock.h"

namespace korvan {
namespace {

constexpr double kLetterWidth = 612, kLetterHeight = 792;             // 8-1/2 x 11 in
constexpr double kA4Width = 595.2756, kA4Height = 841.8898;          // 210 x 297 mm
constexpr double kTolerance = Millimetres(0.1);

// The setting in words: "5160 start=4 outline", or the message.
std::string Described(const LabelSettingResult& result) {
  if (!result.setting) return "refused: " + result.message;
  std::string text(result.setting->stock->name);
  if (result.setting->start != 1) text += " start=" + std::to_string(result.setting->start);
  if (result.setting->outline) text += " outline";
  return text;
}

struct SettingCase {
  const char* text;
  const char* expected;
};

TEST(LabelSettingTest, ParsesStocksAndOptionsAndRefusesTheRestInOneLine) {
  const std::vector<SettingCase> cases = {
      {"", "roll"},
      {"roll", "roll"},
      {"5160", "5160"},
      {"L7160", "l7160"},
      {" 5160 , outline ", "5160 outline"},
      {"5160,start=4", "5160 start=4"},
      {"5160,outline,start=30", "5160 start=30 outline"},
      {"l7651,START=65", "l7651 start=65"},
      {"roll,outline", "roll outline"},
      {"avery", "refused: KORVAN_LABELS: unknown label stock \"avery\" (korvan --help lists the stocks)"},
      {",outline", "refused: KORVAN_LABELS: unknown label stock \"\" (korvan --help lists the stocks)"},
      {"5160,bold", "refused: KORVAN_LABELS: unknown option \"bold\" (the options are start=N and outline)"},
      {"5160,", "refused: KORVAN_LABELS: unknown option \"\" (the options are start=N and outline)"},
      {"5160,start=0", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"0\""},
      {"5160,start=31", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"31\""},
      {"5160,start=", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"\""},
      {"5160,start=4x", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"4x\""},
      {"5160,start=-1", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"-1\""},
      {"5160,start=99999999999", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"99999999999\""},
      {"roll,start=2", "refused: KORVAN_LABELS: start= is for sheets of labels; roll has one a page"},
  };
  for (const SettingCase& c : cases) {
    EXPECT_EQ(Described(ParseLabelSetting(c.text)), c.expected) << "KORVAN_LABELS=" << c.text;
  }
}

TEST(LabelSettingTest, TheListHasALineForEveryStockTheRollFirst) {
  const std::string list = LabelStockList();
  EXPECT_EQ(list.rfind("  roll   3-1/2 x 1 in, one label a page (the default)\n", 0), 0u) << list;
  EXPECT_NE(list.find("  5160   US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"), std::string::npos) << list;
  std::size_t lines = 0;
  for (const char c : list) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, kLabelStocks.size());
}

// Every sheet's labels lie on its paper, do not overlap, and stand in the
// middle of it as the makers cut them: a mistyped size or margin shows here.
TEST(LabelStockTest, EverySheetFitsItsPaperCentredWithoutOverlap) {
  int letter = 0, a4 = 0;
  for (const LabelStock& stock : kLabelStocks) {
    SCOPED_TRACE(std::string(stock.name));
    if (stock.name == "roll") continue;
    const bool isLetter = std::abs(stock.pageWidth - kLetterWidth) < 0.01 && std::abs(stock.pageHeight - kLetterHeight) < 0.01;
    const bool isA4 = std::abs(stock.pageWidth - kA4Width) < 0.01 && std::abs(stock.pageHeight - kA4Height) < 0.01;
    EXPECT_TRUE(isLetter || isA4);
    letter += isLetter ? 1 : 0;
    a4 += isA4 ? 1 : 0;
    EXPECT_GE(stock.horizontalPitch, stock.labelWidth);
    EXPECT_GE(stock.verticalPitch, stock.labelHeight);
    const double right = stock.pageWidth - (stock.left + (stock.columns - 1) * stock.horizontalPitch + stock.labelWidth);
    const double bottom = stock.pageHeight - (stock.top + (stock.rows - 1) * stock.verticalPitch + stock.labelHeight);
    EXPECT_NEAR(right, stock.left, kTolerance);
    EXPECT_NEAR(bottom, stock.top, kTolerance);
  }
  EXPECT_GE(letter, 3);
  EXPECT_GE(a4, 3);
}

TEST(LabelStockTest, TheRollIsOneLabelAPageOfThreeAndAHalfByOneInch) {
  const LabelStock& roll = kLabelStocks[0];
  EXPECT_EQ(roll.name, "roll");
  EXPECT_DOUBLE_EQ(roll.pageWidth, 252);
  EXPECT_DOUBLE_EQ(roll.pageHeight, 72);
  EXPECT_EQ(roll.LabelsPerPage(), 1);
  EXPECT_EQ(ParseLabelSetting("").setting->stock, &roll);
}

const LabelStock& Stock(const char* name) { return *ParseLabelSetting(name).setting->stock; }

struct PlaceCase {
  const char* stock;
  long long slot;
  long long page;
  double x, y;  // inches from the page's top left
};

TEST(LabelStockTest, LabelsGoLeftToRightThenDownThenOntoTheNextPage) {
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
    const LabelPlace place = PlaceOfSlot(Stock(c.stock), c.slot);
    EXPECT_EQ(place.page, c.page) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.x, Inches(c.x), 1e-9) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.y, Inches(c.y), 1e-9) << c.stock << " slot " << c.slot;
  }
}

struct LayoutCase {
  const char* stock;
  int columns;
  double characterPitch, linePitch, glyphScale;
};

TEST(LabelStockTest, TextIsTenToTheInchAndSixLinesUnlessTheLabelIsSmaller) {
  const std::vector<LayoutCase> cases = {
      {"roll", 35, 7.2, 12, 1},        // 3-1/2 in: exactly 35 at 10 to the inch
      {"5161", 40, 7.2, 12, 1},        // 4 in: wider, more columns
      {"5160", 35, 5.4, 12, 0.75},     // 2-5/8 in: closer columns, lines as on the form
      {"5167", 35, 3.6, 6, 0.5},       // 1-3/4 x 1/2 in: both closer
      {"l7651", 35, 3.08571, 10.0157, 0.428571},
  };
  for (const LayoutCase& c : cases) {
    const LabelTextLayout layout = TextLayoutOf(Stock(c.stock));
    EXPECT_EQ(layout.columns, c.columns) << c.stock;
    EXPECT_NEAR(layout.characterPitch, c.characterPitch, 1e-4) << c.stock;
    EXPECT_NEAR(layout.linePitch, c.linePitch, 1e-4) << c.stock;
    EXPECT_NEAR(layout.glyphScale, c.glyphScale, 1e-6) << c.stock;
  }
  for (const LabelStock& stock : kLabelStocks) {
    const LabelTextLayout layout = TextLayoutOf(stock);
    EXPECT_GE(layout.columns, kColumnsThatMustFit) << stock.name;
    EXPECT_LE(layout.columns * layout.characterPitch, stock.labelWidth + 1e-9) << stock.name;
    EXPECT_LE(kLinesPerLabel * layout.linePitch, stock.labelHeight + 1e-9) << stock.name;
  }
}

}  // namespace
}  // namespace korvan
