// KORVAN_LABELS: the stock it chooses (built-in, of a catalogue, custom)
// and its options, each refused in one line that says why, and the list of
// the built-in stocks.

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

// Parses text settings against an in-memory catalogue and compares the outcome, turned back into a
// short line of words, with an expected line. Parse picks one of two shared catalogues, full or
// empty, and hands it to ParseStockSetting behind a callback; Described then renders either the
// accepted setting or the refusal message. A table of texts and expected lines drives that path.
// Two smaller tests count how often the callback runs and check the text of StockList. Lengths are
// held in points, 72 to the inch, so expected margins and offsets are in points whatever unit the
// setting used.
constexpr double kLetterWidth = 612, kLetterHeight = 792;             // 8-1/2 x 11 in
// Worked out from millimetres at 72 points to 25.4 mm: 210 / 25.4 * 72 = 595.2756 and 297 / 25.4 *
// 72 = 841.8898.
constexpr double kA4Width = 595.2756, kA4Height = 841.8898;          // 210 x 297 mm
constexpr double kTolerance = Millimetres(0.1);


// A catalogue held in memory: one Avery 5160 of its own geometry (unlike
// the built-in's), an equivalent of it, a Herma part, parts whose names hold
// a comma and a backslash, a CD label, and a part that cannot be used.
class FakeCatalogue : public StockCatalogue {
 public:
  // Builds every entry once, in order, from copies of earlier ones. A copy that changes only its
  // name or margin keeps the labels already placed; one that changes its label size or grid goes
  // through PlaceLabels again. Keep that order when adding entries, or a copy will carry the
  // layout of the stock it came from.
  explicit FakeCatalogue(bool installed) : installed_(installed) {
    // Leaves the list empty, which together with the empty Source() stands for a machine without
    // the catalogue.
    if (!installed) return;
    Stock avery;
    avery.name = "Avery 5160";
    avery.pageWidth = kLetterWidth;
    avery.pageHeight = kLetterHeight;
    avery.labelWidth = Inches(2.625);
    avery.labelHeight = Inches(1);
    // 0.1 in is 7.20 pt, while the built-in 5160 has 4.50. That difference is how the cases tell
    // which of the two was chosen: "avery 5160" must give margin=7.20 with the catalogue and 4.50
    // without it.
    avery.margin = Inches(0.1);
    // Three across and ten down: 0.15625 + 2 * 2.78125 + 2.625 = 8.34375 in of the 8.5 in width,
    // leaving the same 0.15625 in on the right. Ten 1 in rows from 0.5 in end at 10.5 in of 11.
    avery.grids = {{3, 10, Inches(0.15625), Inches(0.5), Inches(2.78125), Inches(1)}};
    PlaceLabels(avery);
    stocks_.push_back({"Avery", "5160", "", "Address Labels", "US Letter", avery, "", "/catalogue"});
    Stock same = avery;
    same.name = "Avery 8160";
    // The third field names the part this one is equivalent to. The stock still carries its own
    // name, so a setting that asks for 8160 is described as "Avery 8160", not as 5160.
    stocks_.push_back({"Avery", "8160", "5160", "Address Labels", "US Letter", same, "", "/catalogue"});
    Stock herma;
    herma.name = "Herma 4283";
    herma.pageWidth = kA4Width;
    herma.pageHeight = kA4Height;
    herma.labelWidth = Millimetres(192);
    herma.labelHeight = Millimetres(39);
    // Centred on A4: 9 + 192 + 9 = 210 mm across and 31.5 + 6 * 39 + 31.5 = 297 mm down. No margin
    // is set here, so the cases expect the 4.50 pt that a Stock starts with.
    herma.grids = {{1, 6, Millimetres(9), Millimetres(31.5), Millimetres(192), Millimetres(39)}};
    PlaceLabels(herma);
    stocks_.push_back({"Herma", "4283", "", "Arch File Labels", "A4", herma, "", "/catalogue"});
    Stock spine = avery;
    spine.name = "Neato Slimline CD Case, spine";
    // A margin no other entry has, so margin=7.50 in a result shows that the name with the comma
    // reached this very entry.
    spine.margin = 7.5;
    stocks_.push_back({"Neato", "Slimline CD Case, spine", "", "Case spine", "US Letter", spine, "", "/catalogue"});
    Stock slash = herma;
    // The C++ literal holds one backslash. The setting has to write it as two, which in the
    // table's own literal become four.
    slash.name = "Test back\\slash";
    stocks_.push_back({"Test", "back\\slash", "", "", "A4", slash, "", "/catalogue"});
    Stock cd = herma;
    cd.name = "Test CD";
    cd.shape = StockShape::kCd;
    // The label is the square around the disc, so its side is twice the disc radius: 2 * 58.5 =
    // 117 mm.
    cd.labelWidth = cd.labelHeight = Millimetres(117);
    cd.discRadius = Millimetres(58.5);
    cd.holeRadius = Millimetres(20.5);
    // One column, so the horizontal pitch is 0. Down the page the second label ends at 20 + 140 +
    // 117 = 277 mm of 297, and the 140 mm pitch leaves 23 mm between the two discs.
    cd.grids = {{1, 2, Millimetres(46), Millimetres(20), 0, Millimetres(140)}};
    PlaceLabels(cd);
    stocks_.push_back({"Test", "CD", "", "CD", "A4", cd, "", "/catalogue"});
    // Has no stock, only the reason. A setting naming it must be refused with that reason quoted
    // after "cannot be used:", not as an unknown stock, so the wording here and in the table has
    // to stay the same.
    stocks_.push_back({"Avery", "5931", "", "CD Labels", "B5", std::nullopt, "its paper size \"B5\" is not in the catalogue's paper sizes",
                       "/catalogue"});
  }
  std::string Source() const override { return installed_ ? "/catalogue" : ""; }
  const std::vector<CatalogueStock>& Stocks() const override { return stocks_; }

 private:
  bool installed_;
  std::vector<CatalogueStock> stocks_;
};

// Built on the first call and shared by every later one, so the reference handed out stays valid
// through all the cases. The cases only read it, so none can affect the next.
const FakeCatalogue& Installed() {
  static const FakeCatalogue catalogue(true);
  return catalogue;
}
const FakeCatalogue& Missing() {
  static const FakeCatalogue catalogue(false);
  return catalogue;
}

// Wraps the chosen catalogue in a callback, which leaves it to the parser whether to ask for it at
// all. The lambda's return type is spelled out because a deduced one would be a FakeCatalogue by
// value, a copy instead of the shared object.
StockSettingResult Parse(std::string_view text, bool installed = true) {
  return ParseStockSetting(text, [installed]() -> const StockCatalogue& { return installed ? Installed() : Missing(); });
}

// Two decimals keep the expected strings short and free of floating-point noise: 1 mm is 2.8346 pt
// and prints as 2.83, -0.5 mm prints as -1.42. Differences below that precision do not show up in
// a case.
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
  // The margins in force where the smallest line is 6 pt high.
  const Margins margins = setting.MarginsIn(6);
  text += " margin=" + Points(margins.x);
  // The second number appears only when the two differ, so a single number means the same margin
  // on all sides.
  if (margins.y != margins.x) text += "," + Points(margins.y);
  // What was asked for and what came of it are separate words. "rotate=yes turned" is a request
  // that turned the text, "turned" alone is the automatic choice, and "rotate=no" on a tall label
  // shows the automatic turn held back.
  if (setting.rotate != TextTurn::kAuto) text += setting.rotate == TextTurn::kTurned ? " rotate=yes" : " rotate=no";
  if (setting.Turned()) text += " turned";
  // Either offset brings out both, so one axis alone shows the other as zero: offset-y=1in gives
  // "offset=0.00,72.00".
  if (setting.offsetX != 0 || setting.offsetY != 0) text += " offset=" + Points(setting.offsetX) + "," + Points(setting.offsetY);
  if (setting.layout == TextLayoutKind::kForm) text += " form";
  if (setting.fontFamily != kDefaultFontFamily) text += " font=" + setting.fontFamily;
  if (setting.largestTextSize != kDefaultLargestTextSize) text += " size=" + Points(setting.largestTextSize);
  // Left alignment adds no word, so "align=left" is seen only to be accepted and to leave the text
  // uncentred.
  if (setting.align == TextAlign::kCentre) text += " centre";
  return text;
}

// One row of the table. The catalogue is there unless a row ends in false, which is how the same
// text can be tried both ways.
struct SettingCase {
  const char* text;
  const char* expected;
  bool installed = true;  // the catalogue
};

// Messages are compared whole, so a change of wording, unit or rounding in the parser shows up
// here and needs the matching row changed.
TEST(StockSettingTest, ParsesStocksAndOptionsAndRefusesTheRestInOneLine) {
  // The numbers in the refusals follow from the geometry. Three 72 mm columns take 216 mm, 6 past
  // A4's 210; with a 200 in pitch the second 10 mm label ends at 5090 mm, 4880 past it. Margins
  // count twice: 0.25 in above and below uses up a 0.5 in label. Turned text swaps the sides, so
  // margin-y=15mm needs 30 mm of a 28 mm width and is refused, while with rotate=no it comes off
  // the 89 mm height and fits.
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
      {"paper=100mmx150mm,width=100mm,height=150mm,layout=form", "custom margin=4.50 turned form"},
      {"paper=4inx6in,width=4in,height=6in", "custom margin=4.50 turned"},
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
       "refused: KORVAN_LABELS: unknown option \"bold\" (the options are start=N, outline, margin=, margin-x=, "
       "margin-y=, rotate=auto, rotate=yes or rotate=no, offset-x=, offset-y=, layout=label or layout=form, font=, "
       "size= and align=left or align=centre)"},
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
      {"paper=a4,width=70mm,height=297mm,columns=3", "custom margin=4.50 turned"},
      // A stock's own margin that leaves no room shrinks; margin= does not.
      {"paper=a4,width=16mm,height=3mm", "custom margin=1.25"},
      {"paper=a4,width=16mm,height=3mm,margin=1.5mm",
       "refused: KORVAN_LABELS: margin= leaves no room inside a label of 16 mm x 3 mm"},
      // The text turned on a label taller than it is wide, or as rotate=
      // says; margin-x= before and after each line and margin-y= above and
      // below the block, whichever way it is turned, each over margin= on its
      // sides, in any order; the stock's own margin shrinks on the sides
      // they leave to it.
      {"paper=28mmx89mm,width=28mm,height=89mm", "custom margin=4.50 turned"},
      {"paper=28mmx89mm,width=28mm,height=89mm,rotate=no", "custom margin=4.50 rotate=no"},
      {"5160,rotate=YES", "5160 margin=4.50 rotate=yes turned"},
      {"5160,rotate=auto", "5160 margin=4.50"},
      {"paper=28mmx89mm,width=28mm,height=89mm,margin-x=17pt", "custom margin=17.00,4.50 turned"},
      {"5160,margin=2mm,margin-y=1mm", "5160 margin=5.67,2.83"},
      {"5160,margin-x=1mm,margin=2mm", "5160 margin=2.83,5.67"},
      {"paper=a4,width=16mm,height=3mm,margin-x=1mm", "custom margin=2.83,1.25"},
      {"5160,rotate=sideways", "refused: KORVAN_LABELS: rotate= is auto, yes or no, not \"sideways\""},
      {"5160,margin-y=2",
       "refused: KORVAN_LABELS: margin-y= takes a length with its unit (mm, in or pt), such as margin-y=2mm, not \"2\""},
      {"5160,margin-x=-1pt", "refused: KORVAN_LABELS: margin-x= takes a length of 0 or more, not \"-1pt\""},
      {"5160,margin-x=1mm,MARGIN-X=2mm", "refused: KORVAN_LABELS: margin-x= is given twice"},
      {"5160,rotate=no,rotate=yes", "refused: KORVAN_LABELS: rotate= is given twice"},
      {"5167,margin-y=0.25in", "refused: KORVAN_LABELS: margin-y= leaves no room inside a label of 1.75 in x 0.5 in"},
      {"5167,margin=1mm,margin-y=0.25in",
       "refused: KORVAN_LABELS: margin= and margin-y= leave no room inside a label of 1.75 in x 0.5 in"},
      {"paper=28mmx89mm,width=28mm,height=89mm,margin-y=15mm",
       "refused: KORVAN_LABELS: margin-y= leaves no room inside a label of 28 mm x 89 mm, its text turned"},
      {"paper=28mmx89mm,width=28mm,height=89mm,margin-y=15mm,rotate=no", "custom margin=4.50,42.52 rotate=no"},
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
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The setting's
    // text is printed with the failure because the compared strings alone do not say which row
    // they came from.
    EXPECT_EQ(Described(Parse(c.text, c.installed)), c.expected)
        << "KORVAN_LABELS=" << c.text << (c.installed ? "" : " (no catalogue)");
  }
}

// The catalogue is read only when a name needs it: a built-in or a custom
// stock never costs its reading.
TEST(StockSettingTest, OnlyABrandAndPartReadsTheCatalogue) {
  int reads = 0;
  // Counts through a reference to the local above, so each call the parser makes is seen by the
  // checks below.
  const CatalogueSource counted = [&reads]() -> const StockCatalogue& {
    ++reads;
    return Installed();
  };
  // The default, a built-in with an option, a custom stock, and a single unknown word. The last
  // matters because even a name that ends in a refusal must not cause a read when it has no brand
  // and part. The results are dropped; only the count is of interest.
  for (const char* text : {"", "5160,outline", "paper=a4,width=1in,height=1in", "nonsense"}) {
    ParseStockSetting(text, counted);
  }
  EXPECT_EQ(reads, 0);
  ParseStockSetting("avery 5160", counted);
  // Shows that the counter does move, without which the zero above would prove little, and that
  // one parse asks for the catalogue once and not again for each lookup.
  EXPECT_EQ(reads, 1);
}

TEST(StockSettingTest, TheListHasALineForEveryBuiltInStockTheRollFirst) {
  const std::string list = StockList();
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // list begins with the roll's line, not merely that it contains it.
  EXPECT_EQ(list.rfind("  roll   15/16 x 3-1/2 in on a 1 in pitch, one a page (the default)\n", 0), 0u) << list;
  EXPECT_NE(list.find("  5160   US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down\n"), std::string::npos) << list;
  std::size_t lines = 0;
  for (const char c : list) lines += c == '\n' ? 1 : 0;
  // One newline for each built-in stock, so a heading, a blank line or a last line without its
  // newline would break the count.
  EXPECT_EQ(lines, kBuiltInStocks.size());
  // Ties the "(the default)" printed in the list to what the parser really picks for an empty
  // setting, so that the two cannot drift apart.
  EXPECT_EQ(Parse("").setting->stock.name, "roll") << "the default";
}

}  // namespace
}  // namespace korvan
