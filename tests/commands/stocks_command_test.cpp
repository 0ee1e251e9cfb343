// korvan stocks [WORD]: the built-in stocks first, then the catalogue's by
// brand and part, filtered by a word; the catalogue's text shown as every
// message is, its control bytes as \xNN.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pdf/glabels_catalogue.h"
#include "commands/stocks_command.h"

namespace korvan {
namespace {

const GlabelsCatalogue& Fixture() {
  static const GlabelsCatalogue catalogue(std::string(KORVAN_PDF_FIXTURES) + "/glabels/templates",
                                          std::string(KORVAN_PDF_FIXTURES) + "/glabels/user");
  return catalogue;
}

struct StocksRun {
  int status = 0;
  std::string out, err;
};

StocksRun Stocks(const StockCatalogue& catalogue, std::vector<std::string> operands) {
  std::ostringstream out, err;
  StocksRun run;
  run.status = StocksCommand(operands, catalogue, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(StocksCommandTest, AWordListsTheBuiltInStocksThatHoldItFirstThenTheCatalogues) {
  const StocksRun run = Stocks(Fixture(), {"5160"});
  EXPECT_EQ(run.status, 0);
  // The catalogue's file that cannot be read is told, the rest listed.
  EXPECT_EQ(run.err, "korvan: stocks: " KORVAN_PDF_FIXTURES "/glabels/templates/broken-templates.xml: line 5: mismatched tag\n");
  EXPECT_EQ(run.out,
            "Built in, named as KORVAN_LABELS=5160:\n"
            "  5160  US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"
            "From gLabels' catalogue (" KORVAN_PDF_FIXTURES "/glabels/templates), named as KORVAN_LABELS='avery 5160':\n"
            "  Avery 5160  US Letter, 30 labels of 2.625 x 1 in, 3 across, 10 down (Address Labels)\n"
            "  Avery 8160  the same as Avery 5160\n");
}

TEST(StocksCommandTest, WithoutAWordEveryStockIsListedAndThoseThatCannotBeUsedCounted) {
  const StocksRun run = Stocks(Fixture(), {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Built in, named as KORVAN_LABELS=5160:\n  roll   15/16 x 3-1/2 in", 0), 0u) << run.out;
  // Each under the folder it came from, the user's own apart; a comma in a
  // name written as KORVAN_LABELS takes it.
  for (const std::string line : {
           "  Test Brand R-40          A4, 24 labels of 40 mm across, round, 4 across, 6 down (Round Labels)\n",
           "  Test Brand Roll 89x28    89 x 10.583 mm, 1 label of 89 x 10.583 mm (Roll)\n",
           "  Test Brand CD-1          A4, 2 labels of 117 mm across, CD with a hole of 41 mm, 1 across, 2 down (CD Labels)\n",
           "  Test Brand EL-1          US Letter, 15 labels of 2.5 x 1.75 in, elliptical, 3 across, 5 down (Oval Labels)\n",
           "  Test Brand Case\\, spine  US Letter, 2 labels of 5 x 1 in, 1 across, 2 down (Case spine)\n"
           "  Test Brand Alias-2       the same as Test Brand Alias-1\n",
           "From your own gLabels templates (" KORVAN_PDF_FIXTURES "/glabels/user), named by brand and part as well:\n"
           "  User Shelf 1  A4, 20 labels of 100 x 20 mm, 2 across, 10 down (My shelf labels)\n"
           "A comma in a name is written \\, as shown, such as KORVAN_LABELS='neato slimline cd case\\, spine'.\n"
           "7 more of the catalogue match but cannot be printed on"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("From gLabels' catalogue (" KORVAN_PDF_FIXTURES "/glabels/templates), named as"), std::string::npos);
}

// A catalogue whose entries look usable but are not all reached by their
// names: the second of two of one name; and one whose own margin is wider
// than its labels, which naming takes, the margin shrunk as printing it
// shrinks it.
class ShadowedCatalogue : public StockCatalogue {
 public:
  ShadowedCatalogue() {
    Stock stock = *BuiltInStockNamed("5160");
    stock.name = "Same 1";
    stocks_.push_back({"Same", "1", "", "", "US Letter", stock, "", "/catalogue"});
    stocks_.push_back({"Same", "1", "", "", "US Letter", stock, "", "/catalogue"});
    stock.name = "Wide 2";
    stock.margin = Inches(1);  // wider than the label: shrunk to leave room
    stocks_.push_back({"Wide", "2", "", "", "US Letter", stock, "", "/catalogue"});
  }
  std::string Source() const override { return "/catalogue"; }
  const std::vector<CatalogueStock>& Stocks() const override { return stocks_; }

 private:
  std::vector<CatalogueStock> stocks_;
};

TEST(StocksCommandTest, WhatNamingRefusesIsNotListedAsUsable) {
  const StocksRun run = Stocks(ShadowedCatalogue(), {});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("From gLabels' catalogue (/catalogue), named as KORVAN_LABELS='avery 5160':\n"
                         "  Same 1  US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"
                         "  Wide 2  US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"
                         "1 more of the catalogue matches but cannot be printed on"),
            std::string::npos)
      << run.out;
}

TEST(StocksCommandTest, AWordNoStockHoldsIsStatusOneWithAMessage) {
  const StocksRun run = Stocks(Fixture(), {"zzz"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "korvan: stocks: " KORVAN_PDF_FIXTURES
                     "/glabels/templates/broken-templates.xml: line 5: mismatched tag\n"
                     "korvan: stocks: no label stock matches \"zzz\"\n");
  const GlabelsCatalogue none("/nonexistent", "");
  const StocksRun without = Stocks(none, {"herma"});
  EXPECT_EQ(without.status, 1);
  EXPECT_EQ(without.err,
            "korvan: stocks: no label stock matches \"herma\"; gLabels' catalogue, with stocks of many brands, is "
            "not installed (Debian package glabels-data)\n");
  const StocksRun builtIn = Stocks(none, {"l71"});
  EXPECT_EQ(builtIn.status, 0);
  EXPECT_NE(builtIn.out.find("  l7163  A4, 14 labels"), std::string::npos) << builtIn.out;
  EXPECT_NE(builtIn.out.find("gLabels' catalogue is not installed; with it (Debian package glabels-data)"),
            std::string::npos);
}

// A catalogue whose words hold control bytes and an escape sequence.
class HostileCatalogue : public StockCatalogue {
 public:
  HostileCatalogue() {
    Stock stock = RollStock();
    stock.name = "Evil\x1b]0;PWNED\x07";
    stock.description = "clears\x1b[2J the screen";
    stocks_.push_back({"Evil\x1b]0;PWNED\x07", "1", "", "", "A4", stock, "", "/catalogue\r"});
  }
  std::string Source() const override { return "/catalogue\r"; }
  const std::vector<CatalogueStock>& Stocks() const override { return stocks_; }

 private:
  std::vector<CatalogueStock> stocks_;
};

TEST(StocksCommandTest, TheCataloguesTextReachesTheTerminalWithItsControlBytesShown) {
  const StocksRun run = Stocks(HostileCatalogue(), {"evil"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Evil\\x1b]0;PWNED\\x07 1  clears\\x1b[2J the screen"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace korvan
