// gLabels' catalogue read with expat: a fixture written by hand in the shape
// of its DTD (tests/pdf/fixtures/glabels), and the real catalogue when
// Debian's glabels-data is installed (the test command installs it).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "pdf/glabels_catalogue.h"
#include "pdf/stock_setting.h"
#include "commands/stocks_command.h"

namespace korvan {
namespace {

const std::string kFixture = std::string(KORVAN_PDF_FIXTURES) + "/glabels";

const GlabelsCatalogue& Fixture() {
  static const GlabelsCatalogue catalogue(kFixture + "/templates", kFixture + "/user");
  return catalogue;
}

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A stock in words: its paper, label, shape, margin and corners, or why it
// cannot be used.
std::string Described(const CatalogueStock* entry) {
  if (entry == nullptr) return "not found";
  if (!entry->stock) return "unusable: " + entry->unusable;
  const Stock& stock = *entry->stock;
  std::string text = stock.name + ": page " + Points(stock.pageWidth) + "x" + Points(stock.pageHeight) + ", label " +
                     Points(stock.labelWidth) + "x" + Points(stock.labelHeight) +
                     (stock.shape == StockShape::kRound ? " round" : "") + ", margin " + Points(stock.margin) + ", " +
                     std::to_string(stock.LabelsPerPage()) + " from (" + Points(stock.corners.front().x) + "," +
                     Points(stock.corners.front().y) + ") to (" + Points(stock.corners.back().x) + "," +
                     Points(stock.corners.back().y) + ")";
  return text;
}

struct EntryCase {
  const char* name;
  const char* expected;
};

TEST(GlabelsCatalogueTest, ReadsTheTemplatesOfTheFixtureAsTheirDtdDescribesThem) {
  const std::vector<EntryCase> cases = {
      {"avery 5160", "Avery 5160: page 612.00x792.00, label 189.00x72.00, margin 4.50, 30 from (11.25,36.00) to (411.75,684.00)"},
      {"Avery-8160", "Avery 8160: page 612.00x792.00, label 189.00x72.00, margin 4.50, 30 from (11.25,36.00) to (411.75,684.00)"},
      {"test brand st-2", "Test Brand ST-2: page 595.28x841.89, label 90.00x50.00, margin 5.00, 8 from (20.00,20.00) to (320.00,170.00)"},
      {"test brand r-40", "Test Brand R-40: page 595.28x841.89, label 113.39x113.39 round, margin 4.50, 24 from (42.52,80.79) to (442.20,647.72)"},
      {"test brand roll 89x28", "Test Brand Roll 89x28: page 252.28x30.00, label 252.28x30.00, margin 4.50, 1 from (0.00,0.00) to (0.00,0.00)"},
      {"user shelf 1", "User Shelf 1: page 595.28x841.89, label 283.46x56.69, margin 5.67, 20 from (14.17,28.35) to (297.64,666.14)"},
      {"test brand cd-1", "unusable: its labels are CD labels, and only rectangular and round labels can be printed on"},
      {"test brand b5-1", "unusable: its paper size \"B5\" is not in the catalogue's paper sizes"},
      {"test brand ov-1", "unusable: its labels overlap: label 1 of 60 and label 7 (the pitch is smaller than the label)"},
      {"test brand lost", "unusable: it is the same as Test Brand Nowhere, which is not in the catalogue"},
      {"avery 5161", "not found"},
      {"broken 1", "not found"},
  };
  for (const EntryCase& c : cases) EXPECT_EQ(Described(FindCatalogueStock(Fixture(), c.name)), c.expected) << c.name;
  // Of two layouts, the rows interleave: the second label is the first of
  // the second layout's row only when it stands higher; here it does not.
  const Stock& staggered = *FindCatalogueStock(Fixture(), "test brand st-2")->stock;
  EXPECT_EQ(Points(staggered.corners[1].x) + "," + Points(staggered.corners[1].y), "220.00,20.00");
  EXPECT_EQ(Points(staggered.corners[2].x) + "," + Points(staggered.corners[2].y), "120.00,70.00");
  EXPECT_EQ(Fixture().Source(), kFixture + "/templates");
  // The broken file is told, the others read all the same.
  ASSERT_EQ(Fixture().Problems().size(), 1u);
  EXPECT_NE(Fixture().Problems()[0].find("broken-templates.xml: line 5: mismatched tag"), std::string::npos)
      << Fixture().Problems()[0];
}

TEST(GlabelsCatalogueTest, AFolderThatIsNotThereIsACatalogueNotInstalled) {
  const GlabelsCatalogue none("/nonexistent/templates", "");
  EXPECT_EQ(none.Source(), "");
  EXPECT_TRUE(none.Stocks().empty());
}

TEST(GlabelsCatalogueTest, ASettingNamesAFixturesStockWithItsMarginAndLayout) {
  const StockSettingResult result =
      ParseStockSetting("Test Brand-R-40,start=5", []() -> const StockCatalogue& { return Fixture(); });
  ASSERT_TRUE(result.setting) << result.message;
  EXPECT_EQ(result.setting->stock.name, "Test Brand R-40");
  EXPECT_EQ(result.setting->start, 5);
  EXPECT_EQ(result.setting->stock.shape, StockShape::kRound);
}

// The real catalogue, as Debian's glabels-data installs it: its stocks of
// Avery's that are also built in have the makers' geometry, and every stock
// it offers passes the check a custom stock must pass.
TEST(GlabelsCatalogueTest, TheInstalledCatalogueHoldsTheStocksOfManyBrands) {
  const GlabelsCatalogue& installed = InstalledCatalogue();
  if (installed.Source().empty()) GTEST_SKIP() << "glabels-data is not installed";
  EXPECT_TRUE(installed.Problems().empty()) << installed.Problems()[0];
  std::map<std::string, int> brands;
  int usable = 0;
  for (const CatalogueStock& entry : installed.Stocks()) {
    if (!entry.stock) continue;
    ++usable;
    ++brands[entry.brand];
    EXPECT_EQ(StockProblem(*entry.stock), std::nullopt) << entry.Name();
  }
  EXPECT_GT(usable, 1000);
  EXPECT_GT(brands.size(), 50u);
  const CatalogueStock* avery = FindCatalogueStock(installed, "avery 5160");
  ASSERT_TRUE(avery && avery->stock);
  EXPECT_EQ(avery->stock->LabelsPerPage(), 30);
  EXPECT_NEAR(avery->stock->labelWidth, Inches(2.625), 1e-9);
  EXPECT_NEAR(avery->stock->margin, Inches(0.0625), 1e-9);
  const CatalogueStock* l7160 = FindCatalogueStock(installed, "Avery-L7160");
  ASSERT_TRUE(l7160 && l7160->stock);
  EXPECT_EQ(l7160->stock->LabelsPerPage(), 21);
  // In bare points there, 181.4 (64 mm): the built-in l7160 keeps the
  // makers' 63.5 mm.
  EXPECT_NEAR(l7160->stock->labelWidth, 181.4, 1e-9);
  EXPECT_EQ(l7160->equivalentOf, "7160");
  const CatalogueStock* herma = FindCatalogueStock(installed, "HERMA 4283");
  ASSERT_TRUE(herma && herma->stock);
  EXPECT_EQ(herma->paper, "A4");
}

}  // namespace
}  // namespace korvan
