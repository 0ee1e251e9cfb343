// The PDF label printer, read back through poppler-utils: pages and page
// size from pdfinfo, the text and where it stands from pdftotext (-layout
// for the text as a reader copies it, -bbox for each word's place in
// points), the font from pdffonts, and a page drawn by pdftoppm where only
// the picture can tell. The bytes are those the printer channel sends.

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "host/printers/pdf_file_sink.h"
#include "pdf/glabels_catalogue.h"
#include "pdf/pdf_printer.h"
#include "pdf/text_engine.h"
#include "pdf/text_layout.h"
#include "tests/support/fake_host.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::Find;
using testing::Page;
using testing::Pages;
using testing::PageText;
using testing::PdfInfo;
using testing::PrinterFailureName;
using testing::ShellQuoted;
using testing::Word;

constexpr double kPlace = 0.6;  // points: how near a word must stand to its place

// ------------------------------------------------------------ reading back

// pdffonts' rows: one a font dictionary.
std::vector<std::string> Fonts(const fs::path& pdf) {
  std::istringstream lines(CommandOutput("pdffonts " + ShellQuoted(pdf) + " 2>&1"));
  std::vector<std::string> rows;
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n >= 2) rows.push_back(line);
  }
  return rows;
}

// ------------------------------------------------------------ printing

using Label = std::array<Text, 5>;

// The bytes of the labels as the printer channel sends them: five lines and
// an empty one each, every line ended by CR LF, broken after 80 bytes.
std::string ChannelBytes(const std::vector<Label>& labels) {
  testing::CapturingPrinter printer;
  PrinterChannel channel(printer);
  for (const Label& label : labels) channel.SendLines(label, 1);
  return printer.bytes;
}

std::vector<Label> NumberedLabels(int count) {
  std::vector<Label> labels;
  for (int n = 1; n <= count; ++n) labels.push_back({"Label " + std::to_string(n), "Second line", "", "", ""});
  return labels;
}

class PdfLabelPrinterTest : public ::testing::Test {
 protected:
  // Prints each text of `runs` as one print run through the file sink, in
  // chunks of `chunk` bytes; gives the documents' names.
  std::vector<fs::path> Print(const char* labels, const std::vector<std::string>& runs, std::size_t chunk = 1000) {
    const StockSettingResult setting = ParseStockSetting(labels, InstalledCatalogue);
    EXPECT_TRUE(setting.setting) << setting.message;
    return PrintWith(setting.setting.value_or(StockSetting{}), runs, chunk);
  }
  std::vector<fs::path> PrintWith(const StockSetting& setting, const std::vector<std::string>& runs,
                                  std::size_t chunk = 1000) {
    auto sink = std::make_unique<PdfFileSink>((dir / "labels.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(setting, std::move(sink));
    std::vector<fs::path> made;
    for (const std::string& bytes : runs) {
      EXPECT_EQ(PrinterFailureName(printer.BeginRun()), "None");
      for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::size_t written = 0;
        const std::size_t size = std::min(chunk, bytes.size() - at);
        EXPECT_EQ(PrinterFailureName(printer.Write(bytes.data() + at, size, written)), "None");
        EXPECT_EQ(written, size);
      }
      EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
      made.push_back(files.LastName());
      cuts = printer.LastRunCuts();
    }
    return made;
  }
  fs::path PrintOne(const char* labels, const std::string& bytes, std::size_t chunk = 1000) {
    return Print(labels, {bytes}, chunk).at(0);
  }

  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
  std::vector<LineCut> cuts;  // of the last run printed
};

TEST_F(PdfLabelPrinterTest, TheFontHasAGlyphForEveryPrintableCode) { EXPECT_EQ(FontProblem(), ""); }

TEST_F(PdfLabelPrinterTest, TheFormSetsTheExampleLabelOnOnePageOfTheRollTenToTheInchAndSixLines) {
  const fs::path pdf = PrintOne("roll,layout=form", ChannelBytes({{"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""}}), 3);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "252 x 72 pts");
  EXPECT_EQ(PageText(pdf, 1), "Ann Lee\n4 Elm Road\nOakdale, OH\n");
  const std::vector<Page> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const Word* ann = Find(pages[0], "Ann");
  const Word* elm = Find(pages[0], "Elm");
  const Word* oh = Find(pages[0], "OH");  // after "Oakdale,"
  ASSERT_TRUE(ann && elm && oh);
  EXPECT_NEAR(ann->x, 0, kPlace);           // column 0 at the label's edge
  EXPECT_NEAR(elm->x, 2 * 7.2, kPlace);     // column 2 at 10 to the inch
  EXPECT_NEAR(oh->x, 9 * 7.2, kPlace);
  EXPECT_NEAR(elm->y - ann->y, 12, kPlace);  // one line down at 6 to the inch
  EXPECT_NEAR(oh->y - ann->y, 24, kPlace);
  EXPECT_NEAR((ann->y + ann->bottom) / 2, 6, kPlace);  // in the middle of the first line
  // One font, embedded as a subset, with the map back to the text.
  const std::vector<std::string> fonts = Fonts(pdf);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_TRUE(std::regex_search(fonts[0], std::regex(R"(^[A-Z]{6}\+DejaVuSansMono .* yes yes yes )"))) << fonts[0];
}

TEST_F(PdfLabelPrinterTest, ThirtyOneLabelsOnAThirtyUpSheetTakeTwoPagesTheLastAtTheTopLeft) {
  const fs::path pdf = PrintOne("5160,layout=form", ChannelBytes(NumberedLabels(31)));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "612 x 792 pts (letter)");
  const std::vector<Page> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  const Word* first = Find(pages[0], "1");
  ASSERT_TRUE(first);
  // Label n on column (n-1) % 3 and row (n-1) / 3; its number after "Label ",
  // 6 columns in at 5.4 points a column (2-5/8 inch holds 35).
  EXPECT_NEAR(first->x, 13.5 + 6 * 5.4, kPlace);
  for (int n = 1; n <= 30; ++n) {
    const Word* number = Find(pages[0], std::to_string(n));
    ASSERT_TRUE(number) << n;
    EXPECT_NEAR(number->x, first->x + ((n - 1) % 3) * 198, kPlace) << n;
    EXPECT_NEAR(number->y, first->y + ((n - 1) / 3) * 72, kPlace) << n;
  }
  ASSERT_EQ(pages[1].words.size(), 4u);  // "Label 31", "Second line"
  const Word* last = Find(pages[1], "31");
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->x, first->x, kPlace);
  EXPECT_NEAR(last->y, first->y, kPlace);
  EXPECT_EQ(PageText(pdf, 2), "Label 31\nSecond line\n");
}

TEST_F(PdfLabelPrinterTest, StartPutsTheFirstRunsFirstLabelOnThatLabelOfTheSheetAndLaterRunsAtTheTop) {
  const std::vector<fs::path> made =
      Print("5160,start=4,layout=form", {ChannelBytes(NumberedLabels(28)), ChannelBytes(NumberedLabels(1))});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].filename(), "labels-2.pdf");
  // 27 labels fill the first sheet from its 4th; the 28th begins the next.
  EXPECT_EQ(PdfInfo(made[0], "Pages"), "2");
  const std::vector<Page> first = Pages(made[0]);
  ASSERT_EQ(first.size(), 2u);
  const Word* one = Find(first[0], "1");
  const Word* two = Find(first[0], "2");
  const Word* last = Find(first[1], "28");
  ASSERT_TRUE(one && two && last);
  EXPECT_NEAR(one->x, last->x, kPlace);  // the 4th label: first column,
  EXPECT_NEAR(one->y, last->y + 72, kPlace);  // second row
  EXPECT_NEAR(two->x, one->x + 198, kPlace);
  const std::vector<Page> second = Pages(made[1]);
  ASSERT_EQ(second.size(), 1u);
  const Word* again = Find(second[0], "1");
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->x, last->x, kPlace);
  EXPECT_NEAR(again->y, last->y, kPlace);
}

TEST_F(PdfLabelPrinterTest, TheFormCutsALineOfEightyCharactersAtTheLabelsEdge) {
  std::string eighty;
  for (int n = 0; n < 8; ++n) eighty += "abcdefghi" + std::to_string(n);
  for (const char* stock : {"roll", "5160"}) {
    SCOPED_TRACE(stock);
    const fs::path pdf = PrintOne((std::string(stock) + ",layout=form").c_str(), ChannelBytes({{eighty, "next", "", "", ""}}));
    const std::vector<Page> pages = Pages(pdf);
    ASSERT_FALSE(pages.empty());
    const Word* cut = Find(pages[0], eighty.substr(0, 35));
    ASSERT_TRUE(cut) << PageText(pdf, 1);
    const double edge = std::string(stock) == "roll" ? 252 : 13.5 + 189;
    EXPECT_LE(cut->right, edge + kPlace);
    EXPECT_GT(cut->right, edge - 5.4);
    // The channel broke the line after 80 bytes and added a line end: the
    // next line is the third of the label, as on the form.
    const Word* next = Find(pages[0], "next");
    ASSERT_TRUE(next);
    EXPECT_NEAR(next->y - cut->y, 24, kPlace);
    fs::remove(pdf);
  }
}

// The UTF-8 of code page 437 bytes by glibc's iconv: a source other than the
// printer's own table.
std::string Cp437TextByIconv(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "(no CP437 in iconv)";
  std::string in = bytes;
  std::string out(bytes.size() * 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  iconv(convert, &from, &left, &to, &room);
  iconv_close(convert);
  out.resize(out.size() - room);
  return out;
}

TEST_F(PdfLabelPrinterTest, CodesFrom128To255ComeBackAsTheirCodePage437Glyphs) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int row = 0; row < 4; ++row) {
    std::string codes;
    for (int code = 128 + row * 32; code < 160 + row * 32; ++code) codes += static_cast<char>(code);
    bytes += codes;
    const std::string glyphs = Cp437TextByIconv(codes);
    bytes += "\r\n";
    expected.push_back(glyphs);
  }
  bytes += "\r\n\r\n";
  const fs::path pdf = PrintOne("", bytes, 7);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  std::istringstream lines(PageText(pdf, 1));
  for (const std::string& glyphs : expected) {
    std::string line;
    std::getline(lines, line);
    // The last code, 255, is a no-break space: blank at a line's end.
    std::string want = glyphs;
    if (want.size() >= 2 && want.substr(want.size() - 2) == "\xc2\xa0") want.resize(want.size() - 2);
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\xc2\xa0") line.resize(line.size() - 2);
    EXPECT_EQ(line, want);
  }
  // Every font embedded as a subset, with the map back to the text.
  const std::vector<std::string> fonts = Fonts(pdf);
  EXPECT_FALSE(fonts.empty());
  for (const std::string& font : fonts) {
    EXPECT_TRUE(std::regex_search(font, std::regex(R"(^[A-Z]{6}\+\S+ .* yes yes yes )"))) << font;
  }
}

// Code 127 is a glyph of code page 437 too, the house, not a control.
TEST_F(PdfLabelPrinterTest, Code127ComesBackAsItsHouse) {
  const fs::path pdf = PrintOne("", ChannelBytes({{"Home \x7f", "", "", "", ""}}));
  EXPECT_EQ(PageText(pdf, 1), "Home \u2302\n");
}

TEST_F(PdfLabelPrinterTest, TheFormSetsTextSmallerWhereTheLabelIsNarrowerThan35Characters) {
  const std::string line(35, 'W');
  const fs::path pdf = PrintOne("5167,layout=form", ChannelBytes({{line, "two", "", "", ""}}));
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "612 x 792 pts (letter)");
  const std::vector<Page> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const Word* whole = Find(pages[0], line);
  const Word* two = Find(pages[0], "two");
  ASSERT_TRUE(whole && two);
  // 1-3/4 by 1/2 inch: 35 columns across 126 points, 6 lines down 36.
  EXPECT_NEAR(whole->x, 0.3 * 72, kPlace);
  EXPECT_LE(whole->right, 0.3 * 72 + 126 + kPlace);
  EXPECT_GT(whole->right, 0.3 * 72 + 126 - 3.6);
  EXPECT_NEAR(two->y - whole->y, 6, kPlace);
}

// The darkest grey (0 black, 255 white) among the pixels from x to x + 5 on
// row y of page 1, drawn at 72 dots an inch, so that a pixel is a point.
// Thin lines are moved to whole pixels by the renderer; the span allows it.
int DarkestNear(const fs::path& pdf, int x, int y) {
  const testing::GreyPage drawn = testing::DrawnInGrey(pdf, 72);
  if (drawn.pixels.empty() || x + 5 >= drawn.width || y >= drawn.height) return -1;
  int darkest = 255;
  for (int at = x; at <= x + 5; ++at) darkest = std::min(darkest, drawn.At(at, y));
  return darkest;
}

TEST_F(PdfLabelPrinterTest, OutlineDrawsTheEdgeOfEveryLabelOfThePage) {
  const std::string bytes = ChannelBytes(NumberedLabels(1));
  const fs::path plain = PrintOne("5160", bytes);
  const fs::path outlined = Print("5160,outline", {bytes}).at(0);
  // Around the left edge of the sheet's last label, halfway down it: the
  // 3rd column at 13.5 + 2 * 198 points, the 10th row at 36 + 9 * 72.
  EXPECT_EQ(DarkestNear(plain, 407, 720), 255);
  EXPECT_LT(DarkestNear(outlined, 407, 720), 230);
  EXPECT_EQ(DarkestNear(outlined, 420, 720), 255);  // inside that label: blank
}

// The roll's outline is its 15/16 in label's edge, not its 1 in pitch's:
// the bottom edge at 67.5 pt, the 1/16 in gap below it blank.
TEST_F(PdfLabelPrinterTest, TheRollsOutlineIsItsLabelsEdgeWithTheGapBelowIt) {
  const fs::path outlined = Print("roll,outline", {ChannelBytes(NumberedLabels(1))}).at(0);
  EXPECT_LT(DarkestNear(outlined, 120, 0), 230);   // the top edge
  EXPECT_LT(DarkestNear(outlined, 120, 67), 230);  // the bottom edge, just inside the label
  for (const int gap : {68, 70, 71}) EXPECT_EQ(DarkestNear(outlined, 120, gap), 255) << gap;
}

// ------------------------------------------------------------ the label layout

// The words whose middle lies in the rectangle, line by line (pdftotext's
// own order may take a column first).
std::vector<Word> WordsIn(const Page& page, double x, double y, double width, double height) {
  std::vector<Word> words;
  for (const Word& word : page.words) {
    const double middleX = (word.x + word.right) / 2, middleY = (word.y + word.bottom) / 2;
    if (middleX >= x && middleX <= x + width && middleY >= y && middleY <= y + height) words.push_back(word);
  }
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::abs(a.y - b.y) > 0.5 ? a.y < b.y : a.x < b.x;
  });
  return words;
}

// Labels of three kinds, each naming itself by its number: an address of
// five lines, a name alone (blanks after it), two lines with an empty one
// between them.
std::vector<Label> VariedLabels(int count) {
  std::vector<Label> labels;
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    switch (n % 3) {
      case 0: labels.push_back({"Ann Lee " + number, "4 Elm Road", "Apt 2", "Oakdale, OH 44101", "USA"}); break;
      // Blanks at a line's end are no part of it: the name is centred alone.
      case 1: labels.push_back({"Bob Ek " + number + "          ", "", "", "", ""}); break;
      default: labels.push_back({"Cy Ho " + number, "", "PO Box 7", "", ""}); break;
    }
  }
  return labels;
}

std::string WordsOf(const Label& label) {
  std::string words;
  for (const Text& line : label) {
    std::istringstream in(line);
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

struct StockCase {
  std::string labels;  // KORVAN_LABELS; empty: `stock` as it stands
  StockSetting setting;
};

// A round stock of gLabels' kind, made by hand: circles of 40 mm, 4 by 6.
StockSetting RoundStock() {
  StockSetting setting;
  Stock& stock = setting.stock;
  stock.name = "round";
  stock.pageWidth = Millimetres(210);
  stock.pageHeight = Millimetres(297);
  stock.labelWidth = stock.labelHeight = Millimetres(40);
  stock.shape = StockShape::kRound;
  stock.grids = {{4, 6, Millimetres(15), Millimetres(28.5), Millimetres(47), Millimetres(40)}};
  PlaceLabels(stock);
  return setting;
}

// Every built-in stock and a few others: each label's words lie inside the
// label less its margin (inside the circle on a round one), the lines from
// the left edge of its text frame (on a round one, of their block centred
// across the circle), the block centred down within a point, in the
// label's own place, and the label after a full sheet at the top left of
// the next.
TEST_F(PdfLabelPrinterTest, EveryStockSetsEachLabelInsideItsMarginFromTheLeftEdgeInItsOwnPlace) {
  std::vector<StockCase> cases;
  for (const BuiltInStock& entry : kBuiltInStocks) cases.push_back({std::string(entry.name), {}});
  cases.push_back({"5161,margin=3mm", {}});
  cases.push_back({"5160,outline,offset-x=2mm,offset-y=-1mm", {}});
  cases.push_back({"paper=a4,columns=2,rows=8,width=99.1mm,height=33.9mm,left=4.65mm,top=12.9mm,hpitch=101.6mm", {}});
  cases.push_back({"paper=100mmx150mm,width=100mm,height=150mm,rotate=no", {}});
  cases.push_back({"", RoundStock()});
  if (!InstalledCatalogue().Source().empty()) cases.push_back({"avery l7163", {}});
  for (StockCase& c : cases) {
    if (!c.labels.empty()) {
      const StockSettingResult parsed = ParseStockSetting(c.labels, InstalledCatalogue);
      ASSERT_TRUE(parsed.setting) << parsed.message;
      c.setting = *parsed.setting;
    }
    const StockSetting& setting = c.setting;
    const Stock& stock = setting.stock;
    SCOPED_TRACE(c.labels.empty() ? stock.name : c.labels);
    const int perPage = stock.LabelsPerPage();
    const std::vector<Label> labels = VariedLabels(perPage + 1);
    const fs::path pdf = PrintWith(setting, {ChannelBytes(labels)}).at(0);
    const std::vector<Page> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(cuts.empty());
    const Margins margins = setting.MarginsIn(SmallestLineHeight(TextEngine::Of(kDefaultFontFamily)->Metrics()));
    ASSERT_EQ(margins.x, margins.y);
    const double margin = margins.x;
    for (int n = 0; n <= perPage; ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1));
      const LabelPlace place = PlaceOfSlot(stock, n);
      const double x = place.x + setting.offsetX, y = place.y + setting.offsetY;
      const std::vector<Word> words =
          WordsIn(pages[static_cast<std::size_t>(place.page)], x, y, stock.labelWidth, stock.labelHeight);
      std::string text;
      double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
      for (const Word& word : words) {
        text += (text.empty() ? "" : " ") + word.text;
        left = std::min(left, word.x), top = std::min(top, word.y);
        right = std::max(right, word.right), bottom = std::max(bottom, word.bottom);
        if (stock.shape == StockShape::kRound) {
          const double radius = stock.labelWidth / 2 - margin + 0.05;
          for (const double cornerX : {word.x, word.right}) {
            for (const double cornerY : {word.y, word.bottom}) {
              EXPECT_LE(std::hypot(cornerX - (x + stock.labelWidth / 2), cornerY - (y + stock.labelHeight / 2)), radius)
                  << word.text;
            }
          }
        }
      }
      EXPECT_EQ(text, WordsOf(labels[static_cast<std::size_t>(n)]));
      EXPECT_GE(left, x + margin - 0.05);
      EXPECT_GE(top, y + margin - 0.05);
      EXPECT_LE(right, x + stock.labelWidth - margin + 0.05);
      EXPECT_LE(bottom, y + stock.labelHeight - margin + 0.05);
      // Every line at the left edge of the frame, or on a round label of the
      // block centred across it: a word there or right of it.
      const TextFrame frame = TextFrameOf(LabelTextArea(stock, static_cast<std::size_t>(n % perPage), margins, false), x, y);
      const double edge = stock.shape == StockShape::kRound ? 2 * x + stock.labelWidth - right : frame.x;
      EXPECT_NEAR(left, edge, 0.5);
      for (const Word& word : words) EXPECT_GE(word.x, edge - 0.5) << word.text;
      EXPECT_NEAR((top + bottom) / 2, y + stock.labelHeight / 2, 1.0);
    }
    fs::remove(pdf);
  }
}

const GlabelsCatalogue& FixtureCatalogue() {
  static const GlabelsCatalogue catalogue(std::string(KORVAN_PDF_FIXTURES) + "/glabels/templates", "");
  return catalogue;
}

// On a CD label, an ellipse, a label the paper cuts and a label small for
// its margin, each label's words stand inside its text area (above a CD's
// hole, on the paper), from its left edge, the block centred down it.
TEST_F(PdfLabelPrinterTest, EachLabelsWordsStandInsideItsTextAreaFromItsLeftEdge) {
  for (const char* labels : {"test brand cd-1", "test brand cd-card", "test brand el-1", "test brand edge-2",
                             "test brand tiny", "roll"}) {
    SCOPED_TRACE(labels);
    const StockSettingResult parsed = ParseStockSetting(labels, FixtureCatalogue);
    ASSERT_TRUE(parsed.setting) << parsed.message;
    const StockSetting& setting = *parsed.setting;
    const Stock& stock = setting.stock;
    const int perPage = stock.LabelsPerPage() == 1 ? 1 : stock.LabelsPerPage();
    std::vector<Label> labelsPrinted;
    for (int n = 1; n <= perPage; ++n) labelsPrinted.push_back({"Ann " + std::to_string(n), "4 Elm Road", "", "", ""});
    if (stock.labelHeight < 20) labelsPrinted.assign(static_cast<std::size_t>(perPage), Label{"Ann", "", "", "", ""});
    const fs::path pdf = PrintWith(setting, {ChannelBytes(labelsPrinted)}).at(0);
    const std::vector<Page> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (int n = 0; n < perPage; ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1));
      const LabelPlace place = PlaceOfSlot(stock, n);
      const TextArea area = LabelTextArea(
          stock, static_cast<std::size_t>(n),
          setting.MarginsIn(SmallestLineHeight(TextEngine::Of(kDefaultFontFamily)->Metrics())), false);
      const double x = place.x + area.x, y = place.y + area.y;
      const std::vector<Word> words = WordsIn(pages[0], place.x, place.y, stock.labelWidth, stock.labelHeight);
      ASSERT_FALSE(words.empty());
      double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
      std::string text;
      for (const Word& word : words) {
        text += (text.empty() ? "" : " ") + word.text;
        left = std::min(left, word.x), top = std::min(top, word.y);
        right = std::max(right, word.right), bottom = std::max(bottom, word.bottom);
      }
      EXPECT_EQ(text, WordsOf(labelsPrinted[static_cast<std::size_t>(n)]));
      EXPECT_GE(left, x - 0.05);
      EXPECT_GE(top, y - 0.05);
      EXPECT_LE(right, x + area.width + 0.05);
      EXPECT_LE(bottom, y + area.height + 0.05);
      EXPECT_NEAR(left, x, 0.5);
      EXPECT_NEAR((top + bottom) / 2, y + area.height / 2, 1.0);
    }
    EXPECT_TRUE(cuts.empty());
    fs::remove(pdf);
  }
}

// The outline of a CD label is its disc and its hole; of an ellipse, the
// ellipse, not the box it stands in.
TEST_F(PdfLabelPrinterTest, OutlineDrawsACdsDiscAndHoleAndAnEllipse) {
  const std::string bytes = ChannelBytes(NumberedLabels(1));
  const auto print = [&](const char* labels) {
    const StockSettingResult parsed = ParseStockSetting(labels, FixtureCatalogue);
    EXPECT_TRUE(parsed.setting) << parsed.message;
    return PrintWith(parsed.setting.value_or(StockSetting{}), {bytes}).at(0);
  };
  // The first CD's centre: 105 mm across (297.6 pt), 78.5 mm down (222.5 pt);
  // its hole's edge 58.1 pt right of it, its rim 165.8 pt.
  const fs::path plain = print("test brand cd-1");
  const fs::path cd = print("test brand cd-1,outline");
  EXPECT_EQ(DarkestNear(plain, 353, 222), 255);
  EXPECT_LT(DarkestNear(cd, 353, 222), 230);   // the hole's edge
  EXPECT_LT(DarkestNear(cd, 460, 222), 230);   // the rim
  EXPECT_EQ(DarkestNear(cd, 320, 222), 255);   // in the hole
  EXPECT_EQ(DarkestNear(cd, 135, 60), 255);    // the disc's square's corner
  // The ellipse of 2.5 x 1.75 in from (36, 54): its left end at 117 down;
  // the corner of its box stays blank.
  const fs::path ellipse = print("test brand el-1,outline");
  EXPECT_LT(DarkestNear(ellipse, 34, 117), 230);
  EXPECT_EQ(DarkestNear(ellipse, 37, 57), 255);
  // A card CD: its straight sides at 30 and 90 mm (85 and 255 pt), 78 mm
  // down the middle of the first row.
  const fs::path card = print("test brand cd-card,outline");
  EXPECT_LT(DarkestNear(card, 83, 167), 230);
  EXPECT_LT(DarkestNear(card, 251, 167), 230);
}

// In DejaVu Sans Mono, whose glyphs are 0.6021 of the size across and
// whose line is 1.1641 of it: on a 4 x 2 in label five lines fit at 23 pt,
// so the text is 14 pt, or what size= says; on 5160 five lines fit at
// 63 / (5 x 1.1641) pt, whatever size= allows above that.
TEST_F(PdfLabelPrinterTest, TheRunsSizeIsAtMostFourteenPointOrSizeAndFiveLinesFitDown) {
  const struct {
    const char* labels;
    double size;
  } cases[] = {
      {"5163,font=DejaVu Sans Mono", 14},
      {"5163,font=DejaVu Sans Mono,size=10pt", 10},
      {"5160,font=DejaVu Sans Mono", 63 / (5 * 1.1641)},
      {"5160,font=DejaVu Sans Mono,size=20pt", 63 / (5 * 1.1641)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels);
    const fs::path pdf = PrintOne(c.labels, ChannelBytes({{"Bob Ek", "", "", "", ""}}));
    const std::vector<Page> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const Word* bob = Find(pages[0], "Bob");
    ASSERT_TRUE(bob);
    EXPECT_NEAR(bob->bottom - bob->y, c.size * 1.1641, 0.05);
    EXPECT_NEAR(bob->right - bob->x, 3 * c.size * 0.6021, 0.05);
    fs::remove(pdf);
  }
}

// On a 5160 label (189 points less two margins of 4.5 is 180 across) in
// DejaVu Sans Mono a line of 38 or 50 characters is set smaller and whole;
// at 5 pt, 59 characters fit, so one of 80 loses 21 and one of 255 (which
// the channel broke after its 80th and 160th characters) loses 196, and
// each cut is recorded. The long lines keep every label in its own place.
TEST_F(PdfLabelPrinterTest, ALongLineIsSetSmallerAndOnlyPastFivePointCutAndRecorded) {
  std::string fifty, eighty, longest;
  for (int n = 0; n < 255; ++n) longest += static_cast<char>('a' + n % 26);
  fifty = longest.substr(0, 50);
  eighty = longest.substr(0, 80);
  const std::vector<Label> labels = {
      {"Dr. Friedrich Wilhelm von Hohenzollern", "1234 Very Long Avenue Apt 3", "Springfield", "", ""},
      {fifty, "two", "", "", ""},
      {"one", eighty, "", "", ""},
      {"one", "two", "three", "four", longest},
      {"after", "", "", "", ""},
  };
  const fs::path pdf = PrintOne("5160,font=DejaVu Sans Mono", ChannelBytes(labels), 13);
  const std::vector<Page> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Find(pages[0], "Hohenzollern"));
  EXPECT_TRUE(Find(pages[0], fifty));
  const Word* cut = Find(pages[0], eighty.substr(0, 59));
  ASSERT_TRUE(cut) << PageText(pdf, 1);
  EXPECT_LE(cut->right, 13.5 + 198 + 189 - 4.5 + 0.05);  // the second label, less its margin
  EXPECT_TRUE(Find(pages[0], longest.substr(0, 59)));
  // "after" is the fifth label: the second of the second row.
  const Word* after = Find(pages[0], "after");
  ASSERT_TRUE(after);
  EXPECT_NEAR((after->y + after->bottom) / 2, 36 + 72 + 36, 0.5);
  EXPECT_NEAR(after->x, 13.5 + 198 + 4.5, 0.05);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].label, 3);
  EXPECT_EQ(cuts[0].line, 2);
  EXPECT_EQ(cuts[0].lost, eighty.substr(59));
  EXPECT_EQ(cuts[1].label, 4);
  EXPECT_EQ(cuts[1].line, 5);
  EXPECT_EQ(cuts[1].lost, longest.substr(59));
  EXPECT_EQ(cuts[0].beyond + cuts[1].beyond, 0);
}

TEST_F(PdfLabelPrinterTest, TheFormCutsInSilence) {
  const std::string eighty(80, 'x');
  PrintOne("5160,layout=form", ChannelBytes({{eighty, "", "", "", ""}}));
  EXPECT_TRUE(cuts.empty());
}

// offset-x= and offset-y= move the text and the outlines alike.
TEST_F(PdfLabelPrinterTest, OffsetsMoveEverythingPrinted) {
  const std::string bytes = ChannelBytes(VariedLabels(4));
  const fs::path plain = Print("5160,outline", {bytes}).at(0);
  const fs::path moved = Print("5160,outline,offset-x=3mm,offset-y=-2mm", {bytes}).at(0);
  const std::vector<Page> before = Pages(plain), after = Pages(moved);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(before[0].words.size(), after[0].words.size());
  for (std::size_t n = 0; n < before[0].words.size(); ++n) {
    EXPECT_EQ(after[0].words[n].text, before[0].words[n].text);
    EXPECT_NEAR(after[0].words[n].x - before[0].words[n].x, Millimetres(3), 0.02);
    EXPECT_NEAR(after[0].words[n].y - before[0].words[n].y, -Millimetres(2), 0.02);
  }
  // The left edge of the sheet's first column (at 13.5 points) moves right
  // by 8.5.
  EXPECT_LT(DarkestNear(plain, 10, 430), 230);
  EXPECT_EQ(DarkestNear(moved, 10, 430), 255);
  EXPECT_LT(DarkestNear(moved, 19, 430), 230);
  // Text turned up a tall label moves across and down the page all the
  // same, as the printer feeds it.
  const std::string tall = "paper=28mmx89mm,width=28mm,height=89mm";
  const std::vector<Page> up = Pages(Print(tall.c_str(), {bytes}).at(0));
  const std::vector<Page> upMoved = Pages(Print((tall + ",offset-x=3mm,offset-y=-2mm").c_str(), {bytes}).at(0));
  ASSERT_FALSE(up.empty() || upMoved.empty() || up[0].words.empty());
  ASSERT_EQ(up[0].words.size(), upMoved[0].words.size());
  for (std::size_t n = 0; n < up[0].words.size(); ++n) {
    EXPECT_NEAR(upMoved[0].words[n].x - up[0].words[n].x, Millimetres(3), 0.02);
    EXPECT_NEAR(upMoved[0].words[n].y - up[0].words[n].y, -Millimetres(2), 0.02);
  }
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The one part of a document that changes from run to run.
std::string WithoutCreationDate(std::string pdf) {
  static const std::regex kDate(R"(/CreationDate \(D:[0-9Z+'-]*\))");
  return std::regex_replace(pdf, kDate, "/CreationDate (D:)");
}

// layout=form prints the bytes it printed before the label layout came, and
// which the fixtures hold (tests/pdf/fixtures/README.md).
TEST_F(PdfLabelPrinterTest, TheFormLayoutPrintsTodaysDocumentByteForByte) {
  const std::string bytes = FileBytes(fs::path(KORVAN_PDF_FIXTURES) / "form-input.prn");
  ASSERT_FALSE(bytes.empty());
  const std::pair<const char*, const char*> cases[] = {
      {"roll,layout=form", "form-roll.pdf"},
      {"5160,outline,start=2,layout=form", "form-5160-outline-start2.pdf"},
  };
  for (const auto& [labels, fixture] : cases) {
    SCOPED_TRACE(labels);
    const fs::path pdf = PrintOne(labels, bytes, 7);
    const std::string made = WithoutCreationDate(FileBytes(pdf));
    const std::string expected = WithoutCreationDate(FileBytes(fs::path(KORVAN_PDF_FIXTURES) / fixture));
    EXPECT_EQ(made.size(), expected.size());
    EXPECT_TRUE(made == expected) << "the form's document differs from " << fixture;
    fs::remove(pdf);
  }
}

// No page of either layout asks for flattening: Cairo's page group is
// blanked, and poppler still reads every page.
TEST_F(PdfLabelPrinterTest, NoPageCarriesATransparencyGroup) {
  for (const char* labels : {"5160,outline", "roll,layout=form"}) {
    SCOPED_TRACE(labels);
    const fs::path pdf = PrintOne(labels, ChannelBytes(VariedLabels(40)));
    EXPECT_EQ(FileBytes(pdf).find("/Transparency"), std::string::npos);
    EXPECT_NE(PdfInfo(pdf, "Pages"), "(no Pages)");
    EXPECT_EQ(CommandOutput("pdftotext " + ShellQuoted(pdf) + " /dev/null 2>&1"), "");
    fs::remove(pdf);
  }
}

// ------------------------------------------------------------ runs and failures

// Keeps the document in memory; fails with `failure` once `failAfter` bytes
// have been taken.
class MemorySink : public PdfSink {
 public:
  struct Record {
    std::string bytes;
    int begins = 0, commits = 0, abandons = 0;
    long long failAfter = -1;
    PrinterFailure failure = PrinterFailure::kPaperOut;
  };
  explicit MemorySink(Record& record) : record_(record) {}
  PrinterFailure Begin() override {
    ++record_.begins;
    record_.bytes.clear();
    return PrinterFailure::kNone;
  }
  PrinterFailure Write(const unsigned char* data, std::size_t size) override {
    if (record_.failAfter >= 0 && static_cast<long long>(record_.bytes.size() + size) > record_.failAfter) {
      return record_.failure;
    }
    record_.bytes.append(reinterpret_cast<const char*>(data), size);
    return PrinterFailure::kNone;
  }
  PrinterFailure Commit() override {
    ++record_.commits;
    return PrinterFailure::kNone;
  }
  void Abandon() override { ++record_.abandons; }

 private:
  Record& record_;
};

TEST(PdfLabelPrinterRunTest, ARunThatNoByteReachedMakesNoDocument) {
  MemorySink::Record record;
  PdfLabelPrinter printer(StockSetting{}, std::make_unique<MemorySink>(record));
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
  EXPECT_EQ(record.commits, 0);
  EXPECT_EQ(record.abandons, 1);
  EXPECT_EQ(record.bytes, "");
}

TEST(PdfLabelPrinterRunTest, AWholeRunIsOnePdfDocumentCommittedOnce) {
  MemorySink::Record record;
  PdfLabelPrinter printer(StockSetting{}, std::make_unique<MemorySink>(record));
  const std::string bytes = ChannelBytes(NumberedLabels(3));
  std::size_t written = 0;
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  EXPECT_EQ(PrinterFailureName(printer.Write(bytes.data(), bytes.size(), written)), "None");
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
  EXPECT_EQ(record.begins, 1);
  EXPECT_EQ(record.commits, 1);
  EXPECT_EQ(record.abandons, 0);
  EXPECT_EQ(record.bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(record.bytes.find("%%EOF"), std::string::npos);
  EXPECT_EQ(printer.LabelsPrinted(), 3);
}

struct SinkFailureCase {
  PrinterFailure failure;
  long long failAfter;  // bytes the sink takes first
};

// A sink that fails during the pages or at the end: the run gives the
// sink's failure, its document is abandoned and never committed, and the
// next run makes a whole document again.
TEST(PdfLabelPrinterRunTest, ASinkFailureEndsTheRunWithItsKindAndNothingIsCommitted) {
  const std::string bytes = ChannelBytes(NumberedLabels(40));
  long long whole = 0;
  {
    MemorySink::Record record;
    PdfLabelPrinter printer(StockSetting{}, std::make_unique<MemorySink>(record));
    std::size_t written = 0;
    printer.BeginRun();
    printer.Write(bytes.data(), bytes.size(), written);
    printer.EndRun();
    whole = static_cast<long long>(record.bytes.size());
  }
  // At the first byte, among the pages, and in the last bytes, which only
  // the end of the run writes.
  for (const SinkFailureCase& c : {SinkFailureCase{PrinterFailure::kPaperOut, 0},
                                   SinkFailureCase{PrinterFailure::kIoError, whole / 3},
                                   SinkFailureCase{PrinterFailure::kUnavailable, whole - 1}}) {
    SCOPED_TRACE(PrinterFailureName(c.failure) + " after " + std::to_string(c.failAfter));
    MemorySink::Record record;
    record.failAfter = c.failAfter;
    record.failure = c.failure;
    PdfLabelPrinter printer(StockSetting{}, std::make_unique<MemorySink>(record));
    ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    std::size_t written = 0;
    PrinterFailure failure = printer.Write(bytes.data(), bytes.size(), written);
    if (failure == PrinterFailure::kNone) {
      EXPECT_EQ(written, bytes.size());
      failure = printer.EndRun();
    } else {
      EXPECT_LT(written, bytes.size());
      EXPECT_FALSE(printer.RunOpen());
      EXPECT_EQ(PrinterFailureName(printer.Write(bytes.data(), 1, written)), "Unavailable");
    }
    EXPECT_EQ(PrinterFailureName(failure), PrinterFailureName(c.failure));
    EXPECT_EQ(record.commits, 0);
    EXPECT_EQ(record.abandons, 1);

    record.failAfter = -1;
    ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    EXPECT_EQ(PrinterFailureName(printer.Write(bytes.data(), bytes.size(), written)), "None");
    EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
    EXPECT_EQ(record.commits, 1);
    EXPECT_NE(record.bytes.find("%%EOF"), std::string::npos);
  }
}

TEST(PdfLabelPrinterTargetTest, PdfFormsOfTheSettingNameTheFileOrTheCommand) {
  const auto file = PdfPrinterTargetOf("pdf:/tmp/labels.pdf");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, PdfPrinterTarget::Kind::kFile);
  EXPECT_EQ(file->target, "/tmp/labels.pdf");
  const auto command = PdfPrinterTargetOf("pdf|lp -d office");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->kind, PdfPrinterTarget::Kind::kCommand);
  EXPECT_EQ(command->target, "lp -d office");
  for (const char* other : {"", "/dev/usb/lp0", "|lp", "pdf", "PDF:x", "labels.pdf"}) {
    EXPECT_FALSE(PdfPrinterTargetOf(other)) << other;
  }
}

}  // namespace
}  // namespace korvan
