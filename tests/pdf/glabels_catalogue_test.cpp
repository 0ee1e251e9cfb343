// gLabels' catalogue read with expat: a fixture written by hand in the shape
// of its DTD (tests/pdf/fixtures/glabels), and the real catalogue when
// Debian's glabels-data is installed (the test command installs it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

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
  std::string shape;
  if (stock.shape == StockShape::kRound) shape = " round";
  if (stock.shape == StockShape::kEllipse) shape = " ellipse";
  if (stock.shape == StockShape::kCd) shape = " CD of " + Points(2 * stock.discRadius) + " hole " + Points(2 * stock.holeRadius);
  std::string text = stock.name + ": page " + Points(stock.pageWidth) + "x" + Points(stock.pageHeight) + ", label " +
                     Points(stock.labelWidth) + "x" + Points(stock.labelHeight) + shape + ", margin " +
                     Points(stock.margin) + ", " +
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
      // The catalogue's Avery 5160 (x0 5/32 in, dx 2-25/32 in) read with
      // Avery's geometry, which the built-in has; its equivalent follows.
      {"avery 5160", "Avery 5160: page 612.00x792.00, label 189.00x72.00, margin 4.50, 30 from (13.50,36.00) to (409.50,684.00)"},
      {"Avery-8160", "Avery 8160: page 612.00x792.00, label 189.00x72.00, margin 4.50, 30 from (13.50,36.00) to (409.50,684.00)"},
      {"test brand st-2", "Test Brand ST-2: page 595.28x841.89, label 90.00x50.00, margin 5.00, 8 from (20.00,20.00) to (320.00,170.00)"},
      {"test brand r-40", "Test Brand R-40: page 595.28x841.89, label 113.39x113.39 round, margin 4.50, 24 from (42.52,80.79) to (442.20,647.72)"},
      {"test brand roll 89x28", "Test Brand Roll 89x28: page 252.28x30.00, label 252.28x30.00, margin 4.50, 1 from (0.00,0.00) to (0.00,0.00)"},
      {"user shelf 1", "User Shelf 1: page 595.28x841.89, label 283.46x56.69, margin 5.67, 20 from (14.17,28.35) to (297.64,666.14)"},
      {"test brand cd-1", "Test Brand CD-1: page 595.28x841.89, label 331.65x331.65 CD of 331.65 hole 116.22, margin 4.50, 2 from (131.81,56.69) to (131.81,453.54)"},
      {"test brand cd-card", "Test Brand CD-Card: page 595.28x841.89, label 170.08x221.10 CD of 221.10 hole 62.36, margin 5.67, 6 from (85.04,56.69) to (340.16,538.58)"},
      {"test brand el-1", "Test Brand EL-1: page 612.00x792.00, label 180.00x126.00 ellipse, margin 4.50, 15 from (36.00,54.00) to (432.00,630.00)"},
      // One layout written twice is one layout, of 8 labels, not 16 that overlap.
      {"test brand twice", "Test Brand Twice: page 595.28x841.89, label 240.94x153.07, margin 8.50, 8 from (42.52,56.69) to (311.81,600.94)"},
      // Past the paper by 1.9 mm: printed; by 6.1 mm: refused.
      {"test brand edge-2", "Test Brand Edge-2: page 595.28x841.89, label 297.64x121.04, margin 4.50, 14 from (0.00,0.00) to (297.64,726.24)"},
      {"test brand edge-6", "unusable: its labels do not fit its paper: label 13 of 14 passes the paper's bottom edge by 6.1 mm"},
      // 3 mm high: the default margin of 1/16 in, which leaves no room, is
      // kept here; the printer shrinks it for the font it sets in.
      {"test brand tiny", "Test Brand Tiny: page 595.28x841.89, label 45.35x8.50, margin 4.50, 80 from (34.02,42.52) to (204.09,365.67)"},
      {"test brand case, spine", "Test Brand Case, spine: page 612.00x792.00, label 360.00x72.00, margin 4.50, 2 from (72.00,72.00) to (72.00,216.00)"},
      // Equivalents are followed to the template, however many there are.
      {"test brand alias-2", "Test Brand Alias-2: page 595.28x841.89, label 90.00x50.00, margin 5.00, 8 from (20.00,20.00) to (320.00,170.00)"},
      {"test brand alias-lost",
       "unusable: it is the same as Test Brand Lost, which is the same as Test Brand Nowhere, which is not in the catalogue"},
      {"test brand loop-1",
       "unusable: it is the same as Test Brand Loop-2, which is the same as Test Brand Loop-1 again: a loop that never "
       "reaches a template"},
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

// A FIFO among the user's templates would hold open() for ever: it is not
// opened, but told, and the templates beside it are read.
TEST(GlabelsCatalogueTest, AFifoAmongTheUsersTemplatesIsToldAndLeftUnopened) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "korvan-fifo-templates";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kFixture + "/user/my-labels.template", folder / "a.template");
  const std::string fifo = (folder / "b.template").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::promise<std::vector<std::string>> problems;
  std::future<std::vector<std::string>> read = problems.get_future();
  std::thread reader([&] {
    const GlabelsCatalogue catalogue(kFixture + "/templates", folder.string());
    std::vector<std::string> found = catalogue.Problems();
    if (FindCatalogueStock(catalogue, "user shelf 1") == nullptr) found.push_back("the template beside it was not read");
    problems.set_value(found);
  });
  const bool done = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!done) {
    // Let a reader held in open() go: it then reads the FIFO's end.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  reader.join();
  ASSERT_TRUE(done) << "reading the catalogue waited on the FIFO";
  const std::vector<std::string> found = read.get();
  ASSERT_EQ(found.size(), 2u);  // the fixture's broken file, then the FIFO
  EXPECT_EQ(found[1], fifo + ": not a regular file, skipped");
  std::filesystem::remove_all(folder);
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

// The real catalogue, as Debian's glabels-data installs it: every stock it
// offers passes the catalogue's check; those the built-in table has too
// have the makers' geometry; and the templates gLabels prints that the
// catalogue's edges once kept out are there.
TEST(GlabelsCatalogueTest, TheInstalledCatalogueHoldsTheStocksOfManyBrands) {
  const GlabelsCatalogue& installed = InstalledCatalogue();
  if (installed.Source().empty()) GTEST_SKIP() << "glabels-data is not installed";
  EXPECT_TRUE(installed.Problems().empty()) << installed.Problems()[0];
  std::map<std::string, int> brands;
  std::map<StockShape, int> shapes;
  int usable = 0;
  for (const CatalogueStock& entry : installed.Stocks()) {
    if (!entry.stock) continue;
    ++usable;
    ++brands[entry.brand];
    ++shapes[entry.stock->shape];
    EXPECT_EQ(StockProblem(*entry.stock, StockFit::kCatalogue), std::nullopt) << entry.Name();
  }
  EXPECT_GT(usable, 1400);
  EXPECT_GT(brands.size(), 50u);
  EXPECT_GT(shapes[StockShape::kCd], 80);
  EXPECT_GT(shapes[StockShape::kEllipse], 20);
  for (const auto& [name, builtIn] : {std::pair{"avery 5160", "5160"}, {"Avery-L7160", "l7160"}, {"avery 8160", "5160"}}) {
    SCOPED_TRACE(name);
    const CatalogueStock* entry = FindCatalogueStock(installed, name);
    ASSERT_TRUE(entry && entry->stock);
    const Stock makers = *BuiltInStockNamed(builtIn);
    EXPECT_EQ(entry->stock->LabelsPerPage(), makers.LabelsPerPage());
    EXPECT_NEAR(entry->stock->labelWidth, makers.labelWidth, 1e-9);
    EXPECT_NEAR(entry->stock->corners.back().x, makers.corners.back().x, 1e-9);
    EXPECT_NEAR(entry->stock->corners.back().y, makers.corners.back().y, 1e-9);
  }
  const CatalogueStock* herma = FindCatalogueStock(installed, "HERMA 4283");
  ASSERT_TRUE(herma && herma->stock);
  EXPECT_EQ(herma->paper, "A4");

  const CatalogueSource source = [&installed]() -> const StockCatalogue& { return installed; };
  struct Printed {
    const char* labels;
    int perPage;
    const char* notice;
  };
  const Printed printed[] = {
      {"herma 10801", 0, ""},  // the same as 4608, the same as 4102
      {"neato slimline cd case\\, spine", 2, ""},
      {"jac 10542", 14, "its labels pass the paper's bottom edge by up to 1.3 mm"},
      {"connect kf10647", 24, "its labels pass the paper's bottom edge by up to 3 mm"},
      {"pearl vm-5217", 4, "its labels pass the paper's right edge by up to 1.5 mm"},
      {"sattleford vm-6356", 5, ""},
      {"sattleford vm-6700", 5, ""},
      {"your design vm-6310", 8, ""},
      {"hisago op2505", 80, ""},
      {"avery l6015,outline", 2, ""},
      {"begalabel v-400", 15, ""},
  };
  for (const Printed& c : printed) {
    SCOPED_TRACE(c.labels);
    const StockSettingResult result = ParseStockSetting(c.labels, source);
    ASSERT_TRUE(result.setting) << result.message;
    if (c.perPage > 0) {
      EXPECT_EQ(result.setting->stock.LabelsPerPage(), c.perPage);
    }
    EXPECT_EQ(result.notice.substr(0, result.notice.find(';')), c.notice);
  }
  EXPECT_EQ(ParseStockSetting("herma 10801", source).setting->stock.corners.size(),
            ParseStockSetting("herma 4102", source).setting->stock.corners.size());
  // Past 5 mm, the refusal stays.
  EXPECT_EQ(ParseStockSetting("hisago gb865", source).message,
            "KORVAN_LABELS: Hisago GB865 cannot be used: its labels do not fit its paper: label 6 of 24 passes the "
            "paper's right edge by 7 mm");
}

}  // namespace
}  // namespace korvan
