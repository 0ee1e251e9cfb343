// The label stocks: lengths with their units, the setting KORVAN_LABELS that
// chooses a stock (built-in, of a catalogue, custom) and its options, the
// check that refuses a stock whose labels leave the paper or overlap, where
// each label of a run goes, and how the form sets text on it.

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

// A catalogue held in memory: one Avery 5160 of its own geometry (unlike
// the built-in's), an equivalent of it, a Herma part, parts whose names hold
// a comma and a backslash, a CD label, and a part that cannot be used.
class FakeCatalogue : public StockCatalogue {
 public:
  explicit FakeCatalogue(bool installed) : installed_(installed) {
    if (!installed) return;
    Stock avery;
    avery.name = "Avery 5160";
    avery.pageWidth = kLetterWidth;
    avery.pageHeight = kLetterHeight;
    avery.labelWidth = Inches(2.625);
    avery.labelHeight = Inches(1);
    avery.margin = Inches(0.1);
    avery.grids = {{3, 10, Inches(0.15625), Inches(0.5), Inches(2.78125), Inches(1)}};
    PlaceLabels(avery);
    stocks_.push_back({"Avery", "5160", "", "Address Labels", "US Letter", avery, "", "/catalogue"});
    Stock same = avery;
    same.name = "Avery 8160";
    stocks_.push_back({"Avery", "8160", "5160", "Address Labels", "US Letter", same, "", "/catalogue"});
    Stock herma;
    herma.name = "Herma 4283";
    herma.pageWidth = kA4Width;
    herma.pageHeight = kA4Height;
    herma.labelWidth = Millimetres(192);
    herma.labelHeight = Millimetres(39);
    herma.grids = {{1, 6, Millimetres(9), Millimetres(31.5), Millimetres(192), Millimetres(39)}};
    PlaceLabels(herma);
    stocks_.push_back({"Herma", "4283", "", "Arch File Labels", "A4", herma, "", "/catalogue"});
    Stock spine = avery;
    spine.name = "Neato Slimline CD Case, spine";
    spine.margin = 7.5;
    stocks_.push_back({"Neato", "Slimline CD Case, spine", "", "Case spine", "US Letter", spine, "", "/catalogue"});
    Stock slash = herma;
    slash.name = "Test back\\slash";
    stocks_.push_back({"Test", "back\\slash", "", "", "A4", slash, "", "/catalogue"});
    Stock cd = herma;
    cd.name = "Test CD";
    cd.shape = StockShape::kCd;
    cd.labelWidth = cd.labelHeight = Millimetres(117);
    cd.discRadius = Millimetres(58.5);
    cd.holeRadius = Millimetres(20.5);
    cd.grids = {{1, 2, Millimetres(46), Millimetres(20), 0, Millimetres(140)}};
    PlaceLabels(cd);
    stocks_.push_back({"Test", "CD", "", "CD", "A4", cd, "", "/catalogue"});
    stocks_.push_back({"Avery", "5931", "", "CD Labels", "B5", std::nullopt, "its paper size \"B5\" is not in the catalogue's paper sizes",
                       "/catalogue"});
  }
  std::string Source() const override { return installed_ ? "/catalogue" : ""; }
  const std::vector<CatalogueStock>& Stocks() const override { return stocks_; }

 private:
  bool installed_;
  std::vector<CatalogueStock> stocks_;
};

const FakeCatalogue& Installed() {
  static const FakeCatalogue catalogue(true);
  return catalogue;
}
const FakeCatalogue& Missing() {
  static const FakeCatalogue catalogue(false);
  return catalogue;
}

StockSettingResult Parse(std::string_view text, bool installed = true) {
  return ParseStockSetting(text, [installed]() -> const StockCatalogue& { return installed ? Installed() : Missing(); });
}

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The setting in words: "5160 start=4 outline margin=4.50 offset=2.83,-1.42
// form", or the message.
std::string Described(const StockSettingResult& result) {
  if (!result.setting) return "refused: " + result.message;
  const StockSetting& setting = *result.setting;
  std::string text(setting.stock.name);
  if (setting.start != 1) text += " start=" + std::to_string(setting.start);
  if (setting.outline) text += " outline";
  text += " margin=" + Points(setting.Margin());
  if (setting.offsetX != 0 || setting.offsetY != 0) text += " offset=" + Points(setting.offsetX) + "," + Points(setting.offsetY);
  if (setting.layout == TextLayoutKind::kForm) text += " form";
  if (setting.fontFamily != kDefaultFontFamily) text += " font=" + setting.fontFamily;
  if (setting.largestTextSize != kDefaultLargestTextSize) text += " size=" + Points(setting.largestTextSize);
  if (setting.align == TextAlign::kCentre) text += " centre";
  return text;
}

struct SettingCase {
  const char* text;
  const char* expected;
  bool installed = true;  // the catalogue
};

TEST(LabelSettingTest, ParsesStocksAndOptionsAndRefusesTheRestInOneLine) {
  const std::vector<SettingCase> cases = {
      {"", "roll margin=4.50"},
      {"roll", "roll margin=4.50"},
      {"5160", "5160 margin=4.50"},
      {"L7160", "l7160 margin=4.50"},
      {" 5160 , outline ", "5160 outline margin=4.50"},
      {"5160,start=4", "5160 start=4 margin=4.50"},
      {"5160,outline,start=30", "5160 start=30 outline margin=4.50"},
      {"l7651,START=65", "l7651 start=65 margin=4.50"},
      {"roll,outline", "roll outline margin=4.50"},
      // The options of the label layout and of calibration, in any order.
      {"5160,margin=2mm,layout=form", "5160 margin=5.67 form"},
      {"5160,layout=LABEL,margin=0.1in", "5160 margin=7.20"},
      {"5160,offset-x=1mm,offset-y=-0.5mm", "5160 margin=4.50 offset=2.83,-1.42"},
      {"roll,margin=15pt", "roll margin=15.00"},
      {"5160,offset-y=1in", "5160 margin=4.50 offset=0.00,72.00"},
      // The label layout's type: a family as typed, its largest size, the
      // lines' alignment.
      {"5160, font = DejaVu Serif ,size=10pt,align=centre", "5160 margin=4.50 font=DejaVu Serif size=10.00 centre"},
      {"5160,align=CENTER,size=5mm", "5160 margin=4.50 size=14.17 centre"},
      {"5160,align=left,size=5pt", "5160 margin=4.50 size=5.00"},
      {"5160,size=1in", "5160 margin=4.50 size=72.00"},
      // A built-in name is always the built-in; a brand and part the
      // catalogue's entry (with its margin), else the built-in of that part.
      {"avery 5160", "Avery 5160 margin=7.20"},
      {"Avery-5160", "Avery 5160 margin=7.20"},
      {"AVERY   8160,start=2", "Avery 8160 start=2 margin=7.20"},
      {"herma 4283", "Herma 4283 margin=4.50"},
      {"avery 5160", "5160 margin=4.50", false},
      {"avery-l7160", "l7160 margin=4.50", true},
      {"herma 4283",
       "refused: KORVAN_LABELS: no built-in stock is \"herma 4283\", and gLabels' catalogue of stocks by brand and part "
       "is not installed (Debian package glabels-data); korvan stocks lists the stocks",
       false},
      {"herma 9999", "refused: KORVAN_LABELS: unknown label stock \"herma 9999\" (korvan stocks lists the stocks)"},
      {"avery 5931",
       "refused: KORVAN_LABELS: Avery 5931 cannot be used: its paper size \"B5\" is not in the catalogue's paper sizes"},
      // A custom stock: its items, then options, in any order.
      {"paper=a4,columns=3,rows=7,width=63.5mm,height=38.1mm,left=7.2mm,top=15.15mm,hpitch=66mm,vpitch=38.1mm",
       "custom margin=4.50"},
      {"width=4in,paper=letter,height=2in,outline,top=0.5in,rows=5,margin=3pt", "custom outline margin=3.00"},
      {"paper=100mmx150mm,width=100mm,height=150mm,layout=form", "custom margin=4.50 form"},
      {"paper=4inx6in,width=4in,height=6in", "custom margin=4.50"},
      {"paper=a4,width=63.5,height=38.1mm",
       "refused: KORVAN_LABELS: width= takes a length with its unit (mm, in or pt), such as width=63.5mm, not \"63.5\""},
      {"paper=a5,width=1in,height=1in",
       "refused: KORVAN_LABELS: paper= takes a4, letter, legal or WIDTHxHEIGHT with units, such as "
       "paper=100mmx150mm, not \"a5\""},
      {"paper=a4,width=1in", "refused: KORVAN_LABELS: a custom stock needs paper=, width= and height=; height= is missing"},
      {"paper=a4,width=1in,height=1in,width=2in", "refused: KORVAN_LABELS: width= is given twice"},
      {"paper=a4,width=72mm,height=38.1mm,columns=3",
       "refused: KORVAN_LABELS: the custom stock cannot be used: its labels do not fit its paper: label 3 of 3 "
       "passes the paper's right edge by 6 mm"},
      {"paper=a4,width=63.5mm,height=38.1mm,columns=3,hpitch=60mm",
       "refused: KORVAN_LABELS: the custom stock cannot be used: its labels overlap: label 1 of 3 and label 2 (the "
       "pitch is smaller than the label)"},
      {"paper=a4,width=63.5mm,height=38.1mm,rows=0",
       "refused: KORVAN_LABELS: rows= takes a whole number from 1 to 1000, not \"0\""},
      {"5160,width=2in",
       "refused: KORVAN_LABELS: width= belongs to a custom stock, which begins with its items (paper=...), not after "
       "\"5160\""},
      // Refusals of the options.
      {"avery", "refused: KORVAN_LABELS: unknown label stock \"avery\" (korvan stocks lists the stocks)"},
      {",outline", "refused: KORVAN_LABELS: unknown label stock \"\" (korvan stocks lists the stocks)"},
      {"5160,bold",
       "refused: KORVAN_LABELS: unknown option \"bold\" (the options are start=N, outline, margin=, offset-x=, "
       "offset-y=, layout=label or layout=form, font=, size= and align=left or align=centre)"},
      {"5160,font=", "refused: KORVAN_LABELS: font= takes a font family, such as font=DejaVu Serif"},
      {"5160,size=10", "refused: KORVAN_LABELS: size= takes a length with its unit (mm, in or pt), such as size=10pt, not \"10\""},
      {"5160,size=4.9pt", "refused: KORVAN_LABELS: size= takes a text size from 5pt to 72pt, such as size=10pt, not \"4.9pt\""},
      {"5160,size=1.1in", "refused: KORVAN_LABELS: size= takes a text size from 5pt to 72pt, such as size=10pt, not \"1.1in\""},
      {"5160,align=right", "refused: KORVAN_LABELS: align= is left or centre, not \"right\""},
      {"5160,margin=2", "refused: KORVAN_LABELS: margin= takes a length with its unit (mm, in or pt), such as margin=2mm, not \"2\""},
      {"5160,margin=-1mm", "refused: KORVAN_LABELS: margin= takes a length of 0 or more, not \"-1mm\""},
      {"5167,margin=0.25in", "refused: KORVAN_LABELS: margin= leaves no room inside a label of 1.75 in x 0.5 in"},
      {"5160,offset-x=1.1in",
       "refused: KORVAN_LABELS: offset-x= moves the print by at most 1 in (25.4 mm) either way, not \"1.1in\""},
      {"5160,layout=grid", "refused: KORVAN_LABELS: layout= is label or form, not \"grid\""},
      {"5160,start=0", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"0\""},
      {"5160,start=31", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"31\""},
      {"5160,start=", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"\""},
      {"5160,start=4x", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"4x\""},
      // An option given twice would leave one of the two unused.
      {"5160,start=2,start=3", "refused: KORVAN_LABELS: start= is given twice"},
      {"5160,margin=1mm,outline,MARGIN=2mm", "refused: KORVAN_LABELS: margin= is given twice"},
      {"5160,outline,outline", "refused: KORVAN_LABELS: outline is given twice"},
      {"paper=a4,width=1in,height=1in,layout=form,layout=label", "refused: KORVAN_LABELS: layout= is given twice"},
      // A custom stock fits its paper exactly, whatever it leaves out, and
      // no length of it or paper is past 200 in.
      {"paper=a4,width=1e308mm,height=10mm",
       "refused: KORVAN_LABELS: width= takes a length of at most 200 in (5080 mm), the largest paper, not \"1e308mm\""},
      {"paper=a4,width=10mm,height=10mm,left=300in",
       "refused: KORVAN_LABELS: left= takes a length of at most 200 in (5080 mm), the largest paper, not \"300in\""},
      {"paper=a4,width=10mm,height=10mm,columns=1000,hpitch=200in",
       "refused: KORVAN_LABELS: the custom stock cannot be used: its labels do not fit its paper: label 2 of 1000 passes "
       "the paper's right edge by 4880 mm"},
      {"paper=1e308mmx1e308mm,width=10mm,height=10mm",
       "refused: KORVAN_LABELS: paper= is at most 200 in (5080 mm) a side, which PDF readers open, not "
       "\"1e308mmx1e308mm\""},
      {"paper=201inx10in,width=10in,height=10in",
       "refused: KORVAN_LABELS: paper= is at most 200 in (5080 mm) a side, which PDF readers open, not \"201inx10in\""},
      {"paper=200inx10in,width=200in,height=10in", "custom margin=4.50"},
      {"paper=a4,width=70.3mm,height=38mm,columns=3",
       "refused: KORVAN_LABELS: the custom stock cannot be used: its labels do not fit its paper: label 3 of 3 passes "
       "the paper's right edge by 0.9 mm"},
      {"paper=a4,width=63.5mm,height=38.1mm,columns=3,hpitch=63.3mm",
       "refused: KORVAN_LABELS: the custom stock cannot be used: its labels overlap: label 1 of 3 and label 2 (the "
       "pitch is smaller than the label)"},
      {"paper=a4,width=70mm,height=297mm,columns=3", "custom margin=4.50"},
      // A stock's own margin that leaves no room shrinks; margin= does not.
      {"paper=a4,width=16mm,height=3mm", "custom margin=1.25"},
      {"paper=a4,width=16mm,height=3mm,margin=1.5mm",
       "refused: KORVAN_LABELS: margin= leaves no room inside a label of 16 mm x 3 mm"},
      // A comma in a name is written \, (a backslash \\).
      {"neato slimline cd case\\, spine,outline", "Neato Slimline CD Case, spine outline margin=7.50"},
      {"neato slimline cd case, spine",
       "refused: KORVAN_LABELS: unknown label stock \"neato slimline cd case\" (korvan stocks lists the stocks)"},
      {"test back\\\\slash", "Test back\\slash margin=4.50"},
      // The form prints from a label's corner, which a CD has no text at.
      {"test cd,layout=form",
       "refused: KORVAN_LABELS: layout=form prints from a label's top left corner, and the labels of Test CD are CD "
       "labels: use layout=label"},
      {"5160,start=99999999999", "refused: KORVAN_LABELS: start= takes a label from 1 to 30 on 5160, not \"99999999999\""},
      {"roll,start=2", "refused: KORVAN_LABELS: start= is for sheets of labels; roll has one a page"},
  };
  for (const SettingCase& c : cases) {
    EXPECT_EQ(Described(Parse(c.text, c.installed)), c.expected)
        << "KORVAN_LABELS=" << c.text << (c.installed ? "" : " (no catalogue)");
  }
}

// The catalogue is read only when a name needs it: a built-in or a custom
// stock never costs its reading.
TEST(LabelSettingTest, OnlyABrandAndPartReadsTheCatalogue) {
  int reads = 0;
  const CatalogueSource counted = [&reads]() -> const StockCatalogue& {
    ++reads;
    return Installed();
  };
  for (const char* text : {"", "5160,outline", "paper=a4,width=1in,height=1in", "nonsense"}) {
    ParseStockSetting(text, counted);
  }
  EXPECT_EQ(reads, 0);
  ParseStockSetting("avery 5160", counted);
  EXPECT_EQ(reads, 1);
}

struct LengthCase {
  const char* text;
  double setting;    // points; NaN: refused
  double catalogue;  // points; NaN: refused
};

TEST(LengthTest, ASettingsLengthCarriesMmInOrPtAndTheCatalogueAlsoCmPcAndBarePoints) {
  const double no = std::nan("");
  const std::vector<LengthCase> cases = {
      {"25.4mm", 72, 72},   {"1in", 72, 72},           {"12pt", 12, 12},          {" 2 MM ", Millimetres(2), Millimetres(2)},
      {"-1.5mm", Millimetres(-1.5), Millimetres(-1.5)}, {"+3pt", 3, 3},           {"1e1pt", 10, 10},
      {"5", no, 5},         {"2.54cm", no, 72},        {"1pc", no, 12},           {"mm", no, no},
      {"", no, no},         {"1inch", no, no},         {"1 in x", no, no},        {"0x10pt", no, no},
  };
  for (const LengthCase& c : cases) {
    for (const LengthSyntax syntax : {LengthSyntax::kSetting, LengthSyntax::kCatalogue}) {
      const double expected = syntax == LengthSyntax::kSetting ? c.setting : c.catalogue;
      const std::optional<double> got = ParseLength(c.text, syntax);
      if (std::isnan(expected)) {
        EXPECT_FALSE(got) << '"' << c.text << '"';
      } else {
        ASSERT_TRUE(got) << '"' << c.text << '"';
        EXPECT_NEAR(*got, expected, 1e-9) << '"' << c.text << '"';
      }
    }
  }
}

TEST(LabelSettingTest, TheListHasALineForEveryBuiltInStockTheRollFirst) {
  const std::string list = StockList();
  EXPECT_EQ(list.rfind("  roll   15/16 x 3-1/2 in on a 1 in pitch, one a page (the default)\n", 0), 0u) << list;
  EXPECT_NE(list.find("  5160   US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"), std::string::npos) << list;
  std::size_t lines = 0;
  for (const char c : list) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, kBuiltInStocks.size());
}

// Every sheet's labels lie on its paper, do not overlap, and stand in the
// middle of it as the makers cut them: a mistyped size or margin shows here.
TEST(LabelStockTest, EveryBuiltInSheetFitsItsPaperCentredWithoutOverlap) {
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
TEST(LabelStockTest, TheRollIsALabelOfFifteenSixteenthsOnAOneInchPitchOneAPage) {
  const Stock roll = RollStock();
  EXPECT_EQ(roll.name, "roll");
  EXPECT_DOUBLE_EQ(roll.pageWidth, 252);
  EXPECT_DOUBLE_EQ(roll.pageHeight, 72);
  EXPECT_DOUBLE_EQ(roll.labelWidth, 252);
  EXPECT_DOUBLE_EQ(roll.labelHeight, 67.5);
  ASSERT_EQ(roll.LabelsPerPage(), 1);
  EXPECT_DOUBLE_EQ(roll.corners[0].y, 0);
  const TextArea area = LabelTextArea(roll, 0, roll.margin);
  EXPECT_DOUBLE_EQ(area.y, 4.5);
  EXPECT_DOUBLE_EQ(area.height, 67.5 - 9);
  EXPECT_EQ(Parse("").setting->stock.name, "roll");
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
TEST(LabelStockTest, AStockWhoseLabelsLeaveThePaperOrOverlapIsRefusedWithTheReason) {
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
    const LabelPlace place = PlaceOfSlot(*BuiltInStockNamed(c.stock), c.slot);
    EXPECT_EQ(place.page, c.page) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.x, Inches(c.x), 1e-9) << c.stock << " slot " << c.slot;
    EXPECT_NEAR(place.y, Inches(c.y), 1e-9) << c.stock << " slot " << c.slot;
  }
}

// Two grids whose rows interleave, as a catalogue's staggered sheets have:
// the labels are printed row by row across both.
TEST(LabelStockTest, TheLabelsOfSeveralGridsArePrintedRowByRow) {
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

TEST(LabelStockTest, TheFormIsTenToTheInchAndSixLinesUnlessTheLabelIsSmaller) {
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
    const TextArea area = LabelTextArea(c.stock, 0, c.margin);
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
    const TextArea area = LabelTextArea(c.stock, c.label, c.margin);
    // To the rounding of the A4 of these stocks.
    EXPECT_NEAR(area.x, c.expected.x, 1e-3);
    EXPECT_NEAR(area.y, c.expected.y, 1e-3);
    EXPECT_NEAR(area.width, c.expected.width, 1e-3);
    EXPECT_NEAR(area.height, c.expected.height, 1e-3);
    EXPECT_EQ(area.round, c.expected.round);
  }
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
// leaves 6 pt: on a rectangle half of what is left, on a CD what the
// search finds; one that leaves room stays.
TEST(LabelTextAreaTest, AMarginThatLeavesNoRoomShrinksToTheLargestThatLeavesSixPoints) {
  const double mm = Millimetres(1);
  Stock tiny = Grid(16 * mm, 3 * mm, {4, 20, 0, 0, 20 * mm, 6 * mm});
  FitMargin(tiny);
  EXPECT_NEAR(tiny.margin, (3 * mm - kLeastTextRoom) / 2, 1e-3);
  Stock fine = Grid(63.5 * mm, 38.1 * mm, {1, 1, 0, 0, 0, 0});
  fine.margin = 3 * mm;
  FitMargin(fine);
  EXPECT_EQ(fine.margin, 3 * mm);
  Stock smallest = Grid(3, 2 * mm, {1, 1, 0, 0, 0, 0});
  FitMargin(smallest);
  EXPECT_EQ(smallest.margin, 0);
  Stock cd = OneLabel(StockShape::kCd, 40 * mm, 40 * mm, 20 * mm, 15 * mm);  // a ring 5 mm wide
  FitMargin(cd);
  const TextArea area = LabelTextArea(cd, 0, cd.margin);
  EXPECT_NEAR(std::min(area.width, area.height), kLeastTextRoom, 0.01);
  EXPECT_LT(cd.margin, kDefaultMargin);
}

}  // namespace
}  // namespace korvan
