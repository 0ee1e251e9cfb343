// Labels of Unicode lines through the PDF label printer, read back by
// poppler-utils: every script's text comes back as given (pdftotext), in
// an embedded font for it (pdffonts); a right-to-left line stands at the
// right edge; a character no installed font has is recorded with its
// place; and the bytes of a run and whole labels follow each other.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/printers/pdf_file_sink.h"
#include "pdf/glabels_catalogue.h"
#include "pdf/pdf_printer.h"
#include "pdf/script_fonts.h"
#include "pdf/text_layout.h"
#include "tests/support/fake_host.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::Find;
using testing::LogicalText;
using testing::Page;
using testing::Pages;
using testing::PageText;
using testing::PrinterFailureName;
using testing::ShellQuoted;
using testing::Word;

struct Printed {
  fs::path pdf;
  std::vector<LineCut> cuts;
  std::vector<MissingCharacter> missing;
};

class UnicodeLabelsTest : public ::testing::Test {
 protected:
  // One run: the labels in turn, each either whole or, when `bytes` holds
  // text at its place, those printer bytes.
  Printed Print(const char* labels, const std::vector<UnicodeLabel>& whole, const std::string& bytesFirst = "") {
    const StockSettingResult setting = ParseStockSetting(labels, InstalledCatalogue);
    EXPECT_TRUE(setting.setting) << setting.message;
    auto sink = std::make_unique<PdfFileSink>((temporary.path() / "labels.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(setting.setting.value_or(StockSetting{}), std::move(sink));
    EXPECT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    if (!bytesFirst.empty()) {
      std::size_t written = 0;
      EXPECT_EQ(PrinterFailureName(printer.Write(bytesFirst.data(), bytesFirst.size(), written)), "None");
    }
    for (const UnicodeLabel& label : whole) EXPECT_EQ(PrinterFailureName(printer.PrintLabel(label)), "None");
    EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
    return {files.LastName(), printer.LastRunCuts(), printer.LastRunMissing()};
  }

  testing::TemporaryDirectory temporary;
};

// pdffonts' font names.
std::vector<std::string> FontNames(const fs::path& pdf) {
  std::vector<std::string> names;
  for (const testing::PdfFont& font : testing::PdfFonts(pdf)) {
    // Embedded as a subset, with the map back to the text.
    EXPECT_TRUE(font.embedded && font.subset && font.unicode && std::regex_search(font.name, std::regex("^[A-Z]{6}\\+")))
        << font.name;
    names.push_back(font.name);
  }
  return names;
}

bool FontInstalledFor(const char* character) {
  return !CommandOutput(std::string("fc-list ':charset=") + character + "' family").empty();
}

struct ScriptCase {
  const char* script;
  std::string first, second;
  const char* font;      // a part of the embedded font's name that the script needs
  const char* charset;   // a character, in hex, for which a font must be installed
};

TEST_F(UnicodeLabelsTest, EveryScriptComesBackAsGivenInAnEmbeddedFontForIt) {
  const std::vector<ScriptCase> cases = {
      {"Polish", "Łukasz Żółw", "ul. Świętokrzyska 12", "", "141"},
      {"Czech, Turkish, Romanian", "Jiří Dvořák, Ağaoğlu İşçi", "Ștefan Țăran, Brașov", "", "159"},
      {"Vietnamese", "Nguyễn Thị Hương", "Phường Bến Nghé, Quận 1", "", "1ec5"},
      {"Greek", "Δημήτρης Παπαδόπουλος", "Οδός Ερμού 25, Αθήνα", "", "394"},
      {"Cyrillic", "Дмитрий Иванович Петров", "ул. Тверская, д. 7, Москва", "", "414"},
      // pdftotext reads a number or a comma inside a right-to-left line in
      // an order of its own: these lines have none.
      {"Hebrew", "דוד כהן", "רחוב הרצל תל אביב", "", "5d3"},
      {"Arabic", "محمد عبد الله", "شارع الملك فيصل الرياض", "", "645"},
      {"Devanagari", "राजेश कुमार शर्मा", "नई दिल्ली", "Devanagari", "930"},
      {"Chinese", "王小明", "北京市朝阳区建国路88号", "CJK", "738b"},
      {"Japanese", "山田太郎", "東京都千代田区丸の内", "CJK", "5c71"},
      {"Korean", "김민준", "서울특별시 종로구", "CJK", "ae40"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    if (!FontInstalledFor(c.charset)) {
      ADD_FAILURE() << "no font installed for U+" << c.charset << " (the test command installs fonts-noto-core and "
                    << "fonts-noto-cjk)";
      continue;
    }
    const Printed printed = Print("5160", {{c.first, c.second, "", "", ""}});
    EXPECT_EQ(LogicalText(PageText(printed.pdf, 1)), c.first + "\n" + c.second + "\n");
    EXPECT_TRUE(printed.cuts.empty());
    EXPECT_TRUE(printed.missing.empty());
    const std::vector<std::string> fonts = FontNames(printed.pdf);
    ASSERT_FALSE(fonts.empty());
    bool found = false;
    for (const std::string& font : fonts) found = found || font.find(c.font) != std::string::npos;
    std::string names;
    for (const std::string& font : fonts) names += " " + font;
    EXPECT_TRUE(found) << "no font of " << c.font << " among" << names;
    fs::remove(printed.pdf);
  }
}

// The frame of label `n` (from 0) of a 5160 sheet.
TextFrame Frame5160(int n) {
  const Stock stock = *BuiltInStockNamed("5160");
  const LabelPlace place = PlaceOfSlot(stock, n);
  return TextFrameOf(LabelTextArea(stock, static_cast<std::size_t>(n), {stock.margin, stock.margin}, false), place.x,
                     place.y);
}

// Down the first column, every line begins at the frame's left edge, the
// right-to-left one ends at its right edge; under align=centre every line's
// middle is the frame's.
TEST_F(UnicodeLabelsTest, LeftEdgesStandOnOneLineDownAColumnAndARightToLeftLineAtTheRight) {
  const std::vector<UnicodeLabel> labels = {
      {"Mr. Ambrose Q. Hollingsworth", "1234 North Meridian Street", "", "", ""}, {"", "", "", "", ""},
      {"", "", "", "", ""},
      {"Ann Lee", "4 Elm Road", "Oakdale, OH 44000", "", ""}, {"", "", "", "", ""}, {"", "", "", "", ""},
      {"דוד כהן", "Jerusalem", "", "", ""},
  };
  for (const char* labelsSetting : {"5160", "5160,align=centre"}) {
    SCOPED_TRACE(labelsSetting);
    const bool centred = std::string(labelsSetting).find("centre") != std::string::npos;
    const Printed printed = Print(labelsSetting, labels);
    const std::vector<Page> pages = Pages(printed.pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Each line's first word and last word, by its text.
    const struct {
      int label;
      const char* first;
      const char* last;
    } lines[] = {{0, "Mr.", "Hollingsworth"}, {0, "1234", "Street"}, {3, "Ann", "Lee"},
                 {3, "4", "Road"},         {3, "Oakdale,", "44000"}, {6, "Jerusalem", "Jerusalem"}};
    for (const auto& line : lines) {
      SCOPED_TRACE(line.first);
      const TextFrame frame = Frame5160(line.label);
      const Word* first = Find(pages[0], line.first);
      const Word* last = Find(pages[0], line.last);
      ASSERT_TRUE(first && last);
      if (centred) {
        EXPECT_NEAR((first->x + last->right) / 2, frame.x + frame.width / 2, 0.6);
      } else {
        EXPECT_NEAR(first->x, frame.x, 0.3);
      }
    }
    const TextFrame frame = Frame5160(6);
    double left = 1e9, right = 0;
    for (const Word& word : pages[0].words) {
      if (word.text.find("\xD7") == std::string::npos) continue;  // Hebrew letters
      left = std::min(left, word.x);
      right = std::max(right, word.right);
    }
    ASSERT_LT(left, right);
    if (centred) {
      EXPECT_NEAR((left + right) / 2, frame.x + frame.width / 2, 0.6);
    } else {
      EXPECT_NEAR(right, frame.x + frame.width, 0.3);
    }
    fs::remove(printed.pdf);
  }
}

// U+10F70 (Old Uyghur) is in no font installed here, U+0904 (Devanagari)
// and U+6771 (Han) are.
TEST_F(UnicodeLabelsTest, ACharacterNoInstalledFontHasIsRecordedWhereItFirstStoodAndCounted) {
  const std::string uyghur = "\xF0\x90\xBD\xB0";
  const Printed printed =
      Print("5160", {{"Ann Lee", "", "", "", ""},
                     {"Ann Lee", "x" + uyghur + "y", "", "", uyghur},
                     {uyghur + uyghur, "\xE0\xA4\x84 \xE6\x9D\xB1", "", "", ""}});
  ASSERT_EQ(printed.missing.size(), 1u);
  EXPECT_EQ(printed.missing[0].character, U'\U00010F70');
  EXPECT_EQ(printed.missing[0].label, 2);
  EXPECT_EQ(printed.missing[0].line, 2);
  EXPECT_EQ(printed.missing[0].more, 3);
  // The rest of the line is set as given, the character in its place.
  EXPECT_NE(PageText(printed.pdf, 1).find("Ann Lee"), std::string::npos);
}

TEST(ScriptFontTest, EachScriptNamesTheDebianPackageWithAFontForIt) {
  const struct {
    char32_t character;
    const char* script;
    const char* package;
  } cases[] = {
      {U'\u0904', "Devanagari", "fonts-noto-core"}, {U'\u05D3', "Hebrew", "fonts-noto-core"},
      {U'\u0645', "Arabic", "fonts-noto-core"},     {U'\u0E01', "Thai", "fonts-noto-core"},
      {U'\u6771', "Han", "fonts-noto-cjk"},         {U'\u3042', "Hiragana", "fonts-noto-cjk"},
      {U'\uAE40', "Hangul", "fonts-noto-cjk"},      {U'\u2603', "", "fonts-noto-core"},
      {U'\U00010F70', "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptFont font = ScriptFontOf(c.character);
    EXPECT_EQ(font.script, c.script);
    EXPECT_EQ(font.package, c.package);
  }
}

// Bytes that fill a label part of the way, then labels given whole: the
// label the bytes began ends there, and the whole ones follow on the
// sheet. Under layout=form only bytes are taken.
TEST_F(UnicodeLabelsTest, WholeLabelsFollowTheBytesOfTheRunOnTheNextLabels) {
  const Printed printed = Print("5160", {{"Łukasz Żółw", "", "", "", ""}, {"Δημήτρης", "", "", "", ""}},
                                "Ann Lee\r\n4 Elm Road\r\n");
  EXPECT_EQ(testing::PdfInfo(printed.pdf, "Pages"), "1");
  const TextFrame second = Frame5160(1), third = Frame5160(2);
  EXPECT_EQ(PageText(printed.pdf, 1, {Frame5160(0).x, Frame5160(0).y, 180, 63}), "Ann Lee\n4 Elm Road\n");
  EXPECT_EQ(PageText(printed.pdf, 1, {second.x, second.y, 180, 63}), "Łukasz Żółw\n");
  EXPECT_EQ(PageText(printed.pdf, 1, {third.x, third.y, 180, 63}), "Δημήτρης\n");

  const StockSettingResult form = ParseStockSetting("5160,layout=form", InstalledCatalogue);
  ASSERT_TRUE(form.setting);
  PdfLabelPrinter printer(*form.setting, std::make_unique<PdfFileSink>((temporary.path() / "form.pdf").string()));
  EXPECT_FALSE(printer.SetsUnicode());
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  EXPECT_EQ(PrinterFailureName(printer.PrintLabel({"Ann Lee", "", "", "", ""})), "Unavailable");
}

// What a CUPS queue's filters do with the document: Ghostscript's ps2write
// makes PostScript of it, whose pages must still hold their text, set in
// the fonts the PDF embeds (Ghostscript makes one of a font's two subsets,
// under a name of its own), not a picture of it.
TEST_F(UnicodeLabelsTest, ThroughGhostscriptsPs2writeTheTextStaysTextInItsFonts) {
  const Printed printed = Print("l7160", {{"Ann Lee", "Łukasz Żółw", "Δημήτρης", "Дмитрий", ""}});
  const fs::path ps = temporary.path() / "labels.ps";
  const std::string gs = "gs -q -dNOPAUSE -dBATCH -dSAFER ";
  ASSERT_EQ(CommandOutput(gs + "-sDEVICE=ps2write -sOutputFile=" + ShellQuoted(ps) + " " + ShellQuoted(printed.pdf) +
                          " 2>&1"),
            "");
  const std::string postscript = CommandOutput("cat " + ShellQuoted(ps));
  const std::vector<std::string> fonts = FontNames(printed.pdf);
  ASSERT_FALSE(fonts.empty());
  for (const std::string& font : fonts) {
    const std::string family = font.substr(font.find('+'));
    EXPECT_TRUE(std::regex_search(postscript, std::regex("/FontName/[A-Z]{6}\\" + family))) << font;
  }
  // The glyphs are shown as text: Ghostscript reads them back (the Latin
  // ones; PostScript keeps no map from the others to their characters).
  const std::string text = CommandOutput(gs + "-sDEVICE=txtwrite -sOutputFile=- " + ShellQuoted(ps) + " 2>&1");
  EXPECT_NE(text.find("Ann Lee"), std::string::npos) << text;
  EXPECT_NE(text.find("ukasz"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvan
