// The label layout on portrait and landscape stocks, read back from the
// PDF: the text matrix of every run of glyphs in the pages' content (the
// direction of the lines on the page, the size, never mirrored), the words'
// reading order (pdftotext -layout) and where they stand (-bbox): along a
// tall label's long side, turned a quarter anticlockwise, its lines read
// from the bottom up, inside the margins as margin-x= and margin-y= turn
// with the text.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
using testing::Page;
using testing::Pages;
using testing::PageText;
using testing::PrinterFailureName;
using testing::Word;

// ------------------------------------------------------------ reading back

std::string Inflated(std::string_view compressed) {
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

// A text matrix a b c d e f of a page's content, in the space Cairo draws
// in: points from the page's top-left corner, y down (each page's content
// begins 1 0 0 -1 0 HEIGHT cm). A glyph's advance runs along (a, b), its
// height along (c, d).
struct TextMatrix {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// Every text matrix of the document's content streams, in their order.
std::vector<TextMatrix> TextMatrices(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex kFlip(R"(^1 0 0 -1 0 [0-9.]+ cm)");
  static const std::regex kMatrix(R"((-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) Tm)");
  std::vector<TextMatrix> matrices;
  for (std::size_t at = file.find("stream\n"); at != std::string::npos; at = file.find("stream\n", at)) {
    const std::size_t begin = at + 7, end = file.find("endstream", begin);
    if (end == std::string::npos) break;
    at = end + 9;
    const std::string content = Inflated(std::string_view(file).substr(begin, end - begin));
    if (content.find(" Tm") == std::string::npos) continue;  // a font, the page group
    EXPECT_TRUE(std::regex_search(content, kFlip)) << content.substr(0, 80);
    for (auto m = std::sregex_iterator(content.begin(), content.end(), kMatrix); m != std::sregex_iterator(); ++m) {
      matrices.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4]),
                          std::stod((*m)[5]), std::stod((*m)[6])});
    }
  }
  return matrices;
}

// ------------------------------------------------------------ printing

const GlabelsCatalogue& FixtureCatalogue() {
  static const GlabelsCatalogue catalogue(std::string(KORVAN_PDF_FIXTURES) + "/glabels/templates", "");
  return catalogue;
}

struct Printed {
  fs::path pdf;
  std::vector<LineCut> cuts;
};

class TextDirectionTest : public ::testing::Test {
 protected:
  Printed Print(const StockSetting& setting, const std::vector<UnicodeLabel>& labels) {
    auto sink = std::make_unique<PdfFileSink>((temporary.path() / "labels.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(setting, std::move(sink));
    EXPECT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    for (const UnicodeLabel& label : labels) EXPECT_EQ(PrinterFailureName(printer.PrintLabel(label)), "None");
    EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
    return {files.LastName(), printer.LastRunCuts()};
  }

  testing::TemporaryDirectory temporary;
};

StockSetting SettingOf(const std::string& labels, const CatalogueSource& catalogue = InstalledCatalogue) {
  const StockSettingResult parsed = ParseStockSetting(labels, catalogue);
  EXPECT_TRUE(parsed.setting) << labels << ": " << parsed.message;
  return parsed.setting.value_or(StockSetting{});
}

// The margins the printer sets the default font in.
Margins MarginsInForce(const StockSetting& setting) {
  return setting.MarginsIn(SmallestLineHeight(TextEngine::Of(kDefaultFontFamily)->Metrics()));
}

const UnicodeLabel kAddress = {"Dr. Friedrich Wilhelm Hohenzoller", "1234 Very Long Avenue Apt 3",
                               "Springfield, IL 62704", "USA", ""};

// The words of line `n` of the label, as the PDF's words stand.
std::vector<Word> WordsOfLine(const Page& page, std::size_t n) {
  std::vector<Word> words;
  std::istringstream in(kAddress[n]);
  for (std::string word; in >> word;) {
    const Word* found = testing::Find(page, word);
    EXPECT_TRUE(found) << word;
    if (found) words.push_back(*found);
  }
  return words;
}

struct DirectionCase {
  const char* labels;
  bool turned;
  double leastSize;  // points
  bool fixture = false;  // from the fixture catalogue
};

// Each stock's address whole, read back in order, every glyph run in the
// direction the label's shape or rotate= gives (never mirrored) and at
// least as large as it says, the words inside the label's text area: on a
// turned label the first line at the label's left, each line's words from
// the bottom up; upright, the first line at the top, the words left to
// right. The catalogue's DYMO and Brother address labels, portrait as
// their printers feed them, set it along their long side at 10 pt or more.
TEST_F(TextDirectionTest, EachStocksTextRunsAlongItsLongSideTurnedOnATallLabel) {
  std::vector<DirectionCase> cases = {
      {"5163,rotate=yes", true, 7},
      {"paper=4inx6in,width=4in,height=6in", true, 14},  // a shipping label
      {"roll", false, 8.5},
      {"5160", false, 5},
      {"5163", false, 14},
      {"paper=4inx6in,width=4in,height=6in,rotate=no", false, 9},
      {"test brand cd-1,rotate=yes", true, 9, true},  // beside the hole
      {"test brand el-1", false, 7.5, true},
  };
  if (!InstalledCatalogue().Source().empty()) {
    for (const char* tall : {"dymo 99010", "dymo 99012", "dymo 11356", "dymo 30374", "brother dk-1201", "brother dk-1208"}) {
      cases.push_back({tall, true, 10});
    }
    cases.push_back({"dymo 30374,rotate=no", false, 7});
    cases.push_back({"dymo 11354", true, 9});    // the return address label, 32 x 57 mm
    cases.push_back({"avery l7163", false, 7});  // a sheet of labels wider than high
  }
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.labels);
    const StockSetting setting = c.fixture ? SettingOf(c.labels, FixtureCatalogue) : SettingOf(c.labels);
    ASSERT_EQ(setting.Turned(), c.turned);
    const Printed printed = Print(setting, {kAddress});
    EXPECT_TRUE(printed.cuts.empty());
    EXPECT_EQ(PageText(printed.pdf, 1), kAddress[0] + "\n" + kAddress[1] + "\n" + kAddress[2] + "\n" + kAddress[3] + "\n");

    const std::vector<TextMatrix> matrices = TextMatrices(printed.pdf);
    ASSERT_FALSE(matrices.empty());
    for (const TextMatrix& m : matrices) {
      const double size = std::hypot(m.a, m.b);
      EXPECT_GE(size, c.leastSize);
      EXPECT_NEAR(m.a / size, c.turned ? 0 : 1, 1e-6);
      EXPECT_NEAR(m.b / size, c.turned ? -1 : 0, 1e-6);  // up the page
      // The glyphs' height a quarter anticlockwise from their advance, as
      // the page is seen: not mirrored.
      EXPECT_NEAR(m.c, m.b, 1e-6);
      EXPECT_NEAR(m.d, -m.a, 1e-6);
    }

    const std::vector<Page> pages = Pages(printed.pdf);
    ASSERT_EQ(pages.size(), 1u);
    const Stock& stock = setting.stock;
    const TextArea area = LabelTextArea(stock, 0, MarginsInForce(setting), setting.Turned());
    const double x = stock.corners[0].x + area.x, y = stock.corners[0].y + area.y;
    for (const Word& word : pages[0].words) {
      EXPECT_GE(word.x, x - 0.05) << word.text;
      EXPECT_GE(word.y, y - 0.05) << word.text;
      EXPECT_LE(word.right, x + area.width + 0.05) << word.text;
      EXPECT_LE(word.bottom, y + area.height + 0.05) << word.text;
    }
    const std::vector<Word> first = WordsOfLine(pages[0], 0), second = WordsOfLine(pages[0], 1);
    ASSERT_FALSE(first.empty() || second.empty());
    for (std::size_t n = 1; n < first.size(); ++n) {
      if (c.turned) {
        EXPECT_LT(first[n].bottom, first[n - 1].y + 0.05) << first[n].text;  // above the word before it
        EXPECT_NEAR(first[n].x, first[0].x, 0.05);
      } else {
        EXPECT_GT(first[n].x, first[n - 1].right - 0.05) << first[n].text;   // right of the word before it
        EXPECT_NEAR(first[n].y, first[0].y, 0.05);
      }
    }
    // The second line beside the first, down the lines: turned, right of it.
    if (c.turned) {
      EXPECT_GT(second[0].x, first[0].right - 0.05);
    } else {
      EXPECT_GT(second[0].y, first[0].bottom - 0.05);
    }
  }
}

// margin-x= keeps its room before and after each line and margin-y= above
// and below the block, along the text however it is turned: on a DYMO
// 99010, whose driver cannot print the top 16.56 pt of the label nor
// 4.32 pt at the sides, margin-x=17pt keeps the lines' ends off the top and
// bottom and margin-y=6pt the block off the sides; upright on 5160 they
// lie across and down the label. Each line starts at margin-x.
TEST_F(TextDirectionTest, MarginXAndMarginYFollowTheTextWhicheverWayItIsTurned) {
  const UnicodeLabel wide = {"Wilhelmina Hohenzollern-Sigmaringen", "Friedrichstrasse 1234 Apartment 56",
                             "Springfield, IL 62704", "", ""};
  const struct {
    std::string labels;
    double x, y;  // the margins
    bool turned;
  } cases[] = {
      {"paper=28mmx89mm,width=28mm,height=89mm,margin-x=17pt,margin-y=6pt", 17, 6, true},
      {"paper=28mmx89mm,width=28mm,height=89mm,margin=6pt,margin-x=17pt", 17, 6, true},
      {"5160,margin-x=12pt,margin-y=2pt", 12, 2, false},
      {"5160,margin-y=2pt,margin=12pt", 12, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels);
    const StockSetting setting = SettingOf(c.labels);
    ASSERT_EQ(setting.Turned(), c.turned);
    const Printed printed = Print(setting, {wide});
    EXPECT_TRUE(printed.cuts.empty());
    const std::vector<Page> pages = Pages(printed.pdf);
    ASSERT_EQ(pages.size(), 1u);
    const Stock& stock = setting.stock;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Word& word : pages[0].words) {
      if (word.x > stock.labelWidth) continue;  // the first label only
      left = std::min(left, word.x), top = std::min(top, word.y);
      right = std::max(right, word.right), bottom = std::max(bottom, word.bottom);
    }
    // Along the lines: from margin-x at their start; the longest line
    // fills the rest but for the other margin-x (or less, set smaller).
    const double start = c.turned ? stock.labelHeight - bottom : left - stock.corners[0].x;
    const double end = c.turned ? top : stock.corners[0].x + stock.labelWidth - right;
    EXPECT_NEAR(start, c.x, 0.05);
    EXPECT_GE(end, c.x - 0.05);
    // Across them: margin-y at least on both sides of the block.
    const double before = c.turned ? left : top - stock.corners[0].y;
    const double after = c.turned ? stock.labelWidth - right : stock.corners[0].y + stock.labelHeight - bottom;
    EXPECT_GE(before, c.y - 0.05);
    EXPECT_GE(after, c.y - 0.05);
    EXPECT_NEAR(before, after, 0.05);  // the block centred between them
  }
}

// The stocks' least room and the layout agree: a label whose own margin
// leaves no room (16 x 3 mm, as Hisago OP2505) takes the largest margin
// that leaves one line of the smallest text in the font it is set in,
// and its line is set at 5 pt, no smaller, in fontconfig's sans-serif as
// in DejaVu Sans Mono.
TEST_F(TextDirectionTest, ALabelWithoutRoomForItsMarginSetsItsLineAtFivePoint) {
  for (const char* labels : {"paper=a4,width=16mm,height=3mm", "paper=a4,width=16mm,height=3mm,font=DejaVu Sans Mono"}) {
    SCOPED_TRACE(labels);
    const Printed printed = Print(SettingOf(labels), {{"Ann Lee", "", "", "", ""}});
    EXPECT_TRUE(printed.cuts.empty());
    const std::vector<TextMatrix> matrices = TextMatrices(printed.pdf);
    ASSERT_FALSE(matrices.empty());
    for (const TextMatrix& m : matrices) EXPECT_NEAR(std::hypot(m.a, m.b), 5, 0.01);
  }
}

// layout=form on a tall label is the form turned with the label: its
// columns 10 to the inch up the label from its bottom-left corner (35 of
// them along DYMO 99010's 89 mm, as along the 3-1/2 in label it was made
// for), its lines 6 to the inch from the label's left edge.
TEST_F(TextDirectionTest, TheFormTurnsWithATallLabel) {
  auto sink = std::make_unique<PdfFileSink>((temporary.path() / "form.pdf").string());
  PdfFileSink& files = *sink;
  PdfLabelPrinter printer(SettingOf("paper=28mmx89mm,width=28mm,height=89mm,layout=form"), std::move(sink));
  const std::string line35 = "Ann Lee, 4 Elm Road, Oakdale, OH 12";
  const std::string bytes = line35 + "\r\nSecond line\r\n\r\n\r\n\r\n\r\n";
  std::size_t written = 0;
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  ASSERT_EQ(PrinterFailureName(printer.Write(bytes.data(), bytes.size(), written)), "None");
  ASSERT_EQ(PrinterFailureName(printer.EndRun()), "None");
  const fs::path pdf = files.LastName();
  EXPECT_EQ(PageText(pdf, 1), line35 + "\nSecond line\n");
  for (const TextMatrix& m : TextMatrices(pdf)) {
    EXPECT_NEAR(std::hypot(m.a, m.b), 7.2 / 0.6021, 0.01);  // 10 to the inch of DejaVu Sans Mono
    EXPECT_NEAR(m.a, 0, 1e-6);
    EXPECT_LT(m.b, 0);
    EXPECT_NEAR(m.c, m.b, 1e-6);
    EXPECT_NEAR(m.d, -m.a, 1e-6);
  }
  const std::vector<Page> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const Word* ann = testing::Find(pages[0], "Ann");
  const Word* twelve = testing::Find(pages[0], "12");
  const Word* second = testing::Find(pages[0], "Second");
  ASSERT_TRUE(ann && twelve && second);
  const double bottom = Millimetres(89);
  EXPECT_NEAR(ann->bottom, bottom, 0.6);                // column 0 at the label's bottom edge
  EXPECT_NEAR(ann->y, bottom - 3 * 7.2, 0.6);
  EXPECT_NEAR(twelve->y, bottom - 35 * 7.2, 0.6);      // column 35 ends at the top
  EXPECT_NEAR((ann->x + ann->right) / 2, 6, 0.6);     // the first line's middle, 1/12 in from the left
  EXPECT_NEAR(second->x - ann->x, 12, 0.6);            // the next line 1/6 in right of it
}

}  // namespace
}  // namespace korvan
