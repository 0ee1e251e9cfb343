// The PDF label printer, read back through poppler-utils: pages and page
// size from pdfinfo, the text and where it stands from pdftotext (-layout
// for the text as a reader copies it, -bbox for each word's place in
// points), the font from pdffonts, and a page drawn by pdftoppm where only
// the picture can tell. The bytes are those the printer channel sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "host/cp437.h"
#include "host/pdf_file_sink.h"
#include "host/pdf_label_printer.h"
#include "tests/support/fake_host.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::PageText;
using testing::PdfInfo;
using testing::PrinterFailureName;
using testing::ShellQuoted;

constexpr double kPlace = 0.6;  // points: how near a word must stand to its place

// ------------------------------------------------------------ reading back

struct Word {
  double x = 0, y = 0, right = 0, bottom = 0;
  std::string text;
};
struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// Every word of every page with its box, from pdftotext -bbox.
std::vector<Page> Pages(const fs::path& pdf) {
  const std::string html = CommandOutput("pdftotext -bbox " + ShellQuoted(pdf) + " - 2>&1");
  static const std::regex page(R"re(<page width="(-?[0-9.]+)" height="(-?[0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">([^<]*)</word>)re");
  std::vector<Page> pages;
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, page)) {
      pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
    } else if (std::regex_search(line, match, word) && !pages.empty()) {
      pages.back().words.push_back(
          {std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4]), match[5]});
    }
  }
  return pages;
}

const Word* Find(const Page& page, const std::string& text) {
  for (const Word& word : page.words) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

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
    const LabelSettingResult setting = ParseLabelSetting(labels);
    EXPECT_TRUE(setting.setting) << setting.message;
    auto sink = std::make_unique<PdfFileSink>((dir / "labels.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(*setting.setting, std::move(sink));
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
    }
    return made;
  }
  fs::path PrintOne(const char* labels, const std::string& bytes, std::size_t chunk = 1000) {
    return Print(labels, {bytes}, chunk).at(0);
  }

  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
};

TEST_F(PdfLabelPrinterTest, TheFontHasAGlyphForEveryPrintableCode) { EXPECT_EQ(LabelFontProblem(), ""); }

TEST_F(PdfLabelPrinterTest, TheExampleLabelIsOnePageOfTheRollSetTenToTheInchAndSixLines) {
  const fs::path pdf = PrintOne("", ChannelBytes({{"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""}}), 3);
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
  const fs::path pdf = PrintOne("5160", ChannelBytes(NumberedLabels(31)));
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
      Print("5160,start=4", {ChannelBytes(NumberedLabels(28)), ChannelBytes(NumberedLabels(1))});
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

TEST_F(PdfLabelPrinterTest, ALineOfEightyCharactersIsCutAtTheLabelsEdge) {
  std::string eighty;
  for (int n = 0; n < 8; ++n) eighty += "abcdefghi" + std::to_string(n);
  for (const char* stock : {"roll", "5160"}) {
    SCOPED_TRACE(stock);
    const fs::path pdf = PrintOne(stock, ChannelBytes({{eighty, "next", "", "", ""}}));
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

TEST_F(PdfLabelPrinterTest, CodesFrom128To255ComeBackAsTheirCodePage437Glyphs) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int row = 0; row < 4; ++row) {
    std::string glyphs;
    for (int code = 128 + row * 32; code < 160 + row * 32; ++code) {
      bytes += static_cast<char>(code);
      AppendGlyphUtf8(static_cast<std::uint8_t>(code), glyphs);
    }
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
  // Code page 437 reaches past Latin-1: Cairo writes the one font as a
  // simple subset for the Latin-1 glyphs and a CID subset for the rest.
  for (const std::string& font : Fonts(pdf)) {
    EXPECT_TRUE(std::regex_search(font, std::regex(R"(^[A-Z]{6}\+DejaVuSansMono .* yes yes yes )"))) << font;
  }
}

TEST_F(PdfLabelPrinterTest, TextIsMadeSmallerWhereTheLabelIsNarrowerThan35Characters) {
  const std::string line(35, 'W');
  const fs::path pdf = PrintOne("5167", ChannelBytes({{line, "two", "", "", ""}}));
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
  const std::string pgm = CommandOutput("pdftoppm -gray -r 72 -f 1 -l 1 " + ShellQuoted(pdf) + " 2>/dev/null");
  std::istringstream in(pgm);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  const auto header = static_cast<std::size_t>(in.tellg());
  if (magic != "P5" || x + 5 >= width || y >= height) return -1;
  int darkest = 255;
  for (int at = x; at <= x + 5; ++at) {
    darkest = std::min(darkest, static_cast<int>(static_cast<unsigned char>(
                                    pgm[header + static_cast<std::size_t>(y * width + at)])));
  }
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
  PdfLabelPrinter printer(LabelSetting{}, std::make_unique<MemorySink>(record));
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
  EXPECT_EQ(record.commits, 0);
  EXPECT_EQ(record.abandons, 1);
  EXPECT_EQ(record.bytes, "");
}

TEST(PdfLabelPrinterRunTest, AWholeRunIsOnePdfDocumentCommittedOnce) {
  MemorySink::Record record;
  PdfLabelPrinter printer(LabelSetting{}, std::make_unique<MemorySink>(record));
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
    PdfLabelPrinter printer(LabelSetting{}, std::make_unique<MemorySink>(record));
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
    PdfLabelPrinter printer(LabelSetting{}, std::make_unique<MemorySink>(record));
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
