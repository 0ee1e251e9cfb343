// korvan print --from in the built program, every script an address file
// may hold, read back through poppler-utils: to the PDF label printer each
// name as written (pdftotext) in an embedded font that has it (pdffonts),
// the left edges on one line down each column, a character no installed
// font has told at the end with the package to install; to every other
// printer, and under layout=form, code page 437 as a list gets it, each
// change told.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/menu_steps.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

class PrintScriptsEndToEnd : public ::testing::Test {
 protected:
  // korvan print ARGUMENTS with KORVAN_LPT1 and KORVAN_LABELS set, standard
  // error piped.
  PipedRun Print(const std::string& lpt1, const std::string& labels, std::vector<std::string> arguments,
                 std::map<std::string, std::string> environment = {}) const {
    environment["KORVAN_LPT1"] = lpt1;
    if (!labels.empty()) environment["KORVAN_LABELS"] = labels;
    RunOptions options = Korvan(directory.path(), std::move(environment));
    options.arguments = {"print"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return RunPiped("", options);
  }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteBytes(directory.path() / name, bytes);
    return Path(name);
  }
  std::string Path(const std::string& name) const { return (directory.path() / name).string(); }

  TemporaryDirectory directory;
};

// The PostScript names of the installed fonts that have the character (hex),
// and of the one fontconfig gives for sans-serif, the label layout's face.
std::set<std::string> FontsWith(const std::string& character) {
  std::istringstream lines(CommandOutput("fc-list ':charset=" + character + "' -f '%{postscriptname}\\n'"));
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}
std::string SansSerif() { return CommandOutput("fc-match -f '%{postscriptname}' sans-serif"); }

// A subset's name without the six letters before it.
std::string FontOf(const PdfFont& font) { return font.name.substr(font.name.find('+') + 1); }

struct ScriptCase {
  const char* script;
  std::string first, second;
  const char* character;  // in hex: one of the script's own, which a font must have
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.script; }

class EveryScript : public PrintScriptsEndToEnd, public ::testing::WithParamInterface<ScriptCase> {};

// Each label comes back as written, and only fonts that have its letters are
// embedded: the family's own where it has them (every Latin, Greek and
// Cyrillic letter), else the family's and fontconfig's fallback for the
// script. A right-to-left line is read in its own order: these have no
// digits or commas, which pdftotext reads in an order of its own.
TEST_P(EveryScript, ComesBackAsWrittenInAnEmbeddedFontThatHasIt) {
  const ScriptCase& c = GetParam();
  const std::set<std::string> having = FontsWith(c.character);
  if (having.empty()) GTEST_FAIL() << "no font has U+" << c.character << " (install-deps brings fonts-noto-core, fonts-noto-cjk)";
  const std::string csv = Put("names.csv", "\"" + c.first + "\",\"" + c.second + "\"\n");
  const PipedRun run = Print("pdf:" + Path("labels.pdf"), "5160", {"--from", csv});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(LogicalText(PageText(Path("labels.pdf"), 1)), c.first + "\n" + c.second + "\n");
  const std::vector<PdfFont> fonts = PdfFonts(Path("labels.pdf"));
  ASSERT_FALSE(fonts.empty());
  const std::string family = SansSerif();
  const bool familyHasIt = having.contains(family);
  bool oneHasIt = false;
  for (const PdfFont& font : fonts) {
    SCOPED_TRACE(font.name);
    EXPECT_TRUE(font.embedded && font.subset && font.unicode);
    // Where the family has the script, nothing else is needed.
    if (familyHasIt) {
      EXPECT_EQ(FontOf(font), family);
    }
    EXPECT_TRUE(FontOf(font) == family || having.contains(FontOf(font)));
    oneHasIt = oneHasIt || having.contains(FontOf(font));
  }
  EXPECT_TRUE(oneHasIt);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EveryScript,
    ::testing::Values(ScriptCase{"Polish", "Łukasz Żółw", "ul. Świętokrzyska 12", "141"},
                      ScriptCase{"Czech", "Jiří Dvořák", "Náměstí Míru 5, Brno", "159"},
                      ScriptCase{"Turkish", "Gülşen Ağaoğlu", "Bağdat Caddesi 7, İstanbul", "11f"},
                      ScriptCase{"Vietnamese", "Nguyễn Thị Hương", "Phường Bến Nghé, Quận 1", "1ec5"},
                      ScriptCase{"Greek", "Δημήτρης Παπαδόπουλος", "Οδός Ερμού 25, Αθήνα", "394"},
                      ScriptCase{"Cyrillic", "Дмитрий Иванович Петров", "ул. Тверская, д. 7, Москва", "414"},
                      ScriptCase{"Hebrew", "דוד כהן", "רחוב הרצל תל אביב", "5d3"},
                      ScriptCase{"Arabic", "محمد عبد الله", "شارع الملك فيصل الرياض", "645"},
                      ScriptCase{"Devanagari", "राजेश कुमार शर्मा", "नई दिल्ली", "930"},
                      ScriptCase{"Chinese", "王小明", "北京市朝阳区建国路88号", "738b"},
                      ScriptCase{"Japanese", "山田太郎", "東京都千代田区丸の内", "5c71"},
                      ScriptCase{"Korean", "김민준", "서울특별시 종로구", "ae40"}),
    [](const auto& c) { return std::string(c.param.script); });

// A sheet of names of every left-to-right script, of every length, one so
// long that its label is set smaller: down each of the three columns every
// line begins at the same place.
TEST_F(PrintScriptsEndToEnd, TheLeftEdgesStandOnOneLineDownEachColumn) {
  const std::vector<std::vector<std::string>> labels = {
      {"Łukasz Żółw", "ul. Świętokrzyska 12", "00-950 Warszawa"},
      {"Bo", "PO Box 7"},
      {"Дмитрий Иванович Петров", "ул. Тверская, д. 7", "Москва 125009", "Россия"},
      {"Friedrich Wilhelm Viktor Albert von Hohenzollern", "Unter den Linden 1", "10117 Berlin"},
      {"राजेश कुमार", "नई दिल्ली"},
      {"Δημήτρης Παπαδόπουλος", "Οδός Ερμού 25", "105 63 Αθήνα", "Ελλάδα"},
      {"山田太郎", "東京都千代田区丸の内", "日本"},
      {"Nguyễn Thị Hương", "Phường Bến Nghé"},
      {"Ann Lee", "4 Elm Road", "Oakdale, OH 44000"},
  };
  std::string csv;
  std::vector<std::string> firstWords[3];
  for (std::size_t n = 0; n < labels.size(); ++n) {
    for (std::size_t line = 0; line < labels[n].size(); ++line) {
      csv += (line == 0 ? "" : ",") + ("\"" + labels[n][line] + "\"");
      firstWords[n % 3].push_back(labels[n][line].substr(0, labels[n][line].find(' ')));
    }
    csv += "\n";
  }
  const PipedRun run = Print("pdf:" + Path("sheet.pdf"), "5160", {"--from", Put("sheet.csv", csv)});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  const std::vector<Page> pages = Pages(Path("sheet.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE("column " + std::to_string(column + 1));
    std::vector<double> edges;
    for (const std::string& word : firstWords[column]) {
      const Word* found = Find(pages[0], word);
      ASSERT_NE(found, nullptr) << word;
      edges.push_back(found->x);
    }
    const auto [least, most] = std::minmax_element(edges.begin(), edges.end());
    EXPECT_LT(*most - *least, 0.01) << ::testing::PrintToString(edges);
  }
}

// Without the Noto fonts (fontconfig given DejaVu's alone), a Devanagari
// letter that stands twice and a Chinese one: each character told at the
// end, once, where it first stood (label, line), by its code, with the
// Debian package that has a font for its script; the rest of the sheet
// printed as given, and the status 1.
TEST_F(PrintScriptsEndToEnd, ACharacterNoInstalledFontHasIsToldWithThePackageToInstall) {
  const std::string config = Put("fonts.conf",
                                 "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                 "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>" +
                                     Path("font-cache") + "</cachedir>\n</fontconfig>\n");
  const std::string csv = Put("names.csv", "Ann Lee,4 Elm Road\nRajesh,र र\n王,Δημήτρης\n");
  const std::string pdf = Path("labels.pdf");
  const PipedRun run = Print("pdf:" + pdf, "5160", {"--from", csv}, {{"FONTCONFIG_FILE", config}});
  EXPECT_EQ(run.exitStatus, 1);
  const std::string print = "korvan: print 1 (" + pdf + "), ";
  EXPECT_EQ(run.errors, print + "label 2, line 2: no installed font has U+0930 \"र\"; a font for Devanagari is in "
                                "Debian's fonts-noto-core (and 1 more place)\n" +
                            print + "label 3, line 1: no installed font has U+738B \"王\"; a font for Han is in "
                                    "Debian's fonts-noto-cjk\n");
  EXPECT_EQ(PageText(pdf, 1, {13.5, 36, 189, 72}), "Ann Lee\n4 Elm Road\n");
  EXPECT_NE(PageText(pdf, 1).find("Δημήτρης"), std::string::npos);
}

// ---- Every other printer: code page 437 ------------------------------------

struct BytePrinter {
  const char* name;
  std::string (*lpt1)(const std::string& file);
  const char* labels;
  const char* extension;
};

void PrintTo(const BytePrinter& c, std::ostream* out) { *out << c.name; }

class CodePage437 : public PrintScriptsEndToEnd, public ::testing::WithParamInterface<BytePrinter> {};

// A raw printer, and the PDF label printer under layout=form, get from the
// file what they get from the list korvan import makes of it: the same
// bytes, the same dot-matrix picture; each change told, the status 1.
TEST_P(CodePage437, GetsTheFileAsTheListOfItWithEveryChangeTold) {
  const BytePrinter& c = GetParam();
  const std::string csv = Put("names.csv", "Łukasz Żółw,ul. Świętokrzyska 12\nAnn Lee,4 Elm Road\n");
  RunOptions import = Korvan(directory.path());
  import.arguments = {"import", csv, "names"};
  EXPECT_EQ(RunPiped("", import).exitStatus, 1);
  const std::string fromFile = Path(std::string("from-file") + c.extension);
  const std::string fromList = Path(std::string("from-list") + c.extension);
  const PipedRun run = Print(c.lpt1(fromFile), c.labels, {"--from", csv});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.errors, "korvan: print: row 1, column 1: Ł became L; Ż became Z; ł became l\n"
                        "korvan: print: row 1, column 2: Ś became S; ę became e\n");
  EXPECT_EQ(Print(c.lpt1(fromList), c.labels, {"names"}).exitStatus, 0);
  if (std::string(c.extension) == ".pdf") {
    // Byte for byte but the date the document was made.
    static const std::regex kDate(R"(/CreationDate \(D:[0-9Z+'-]*\))");
    EXPECT_EQ(std::regex_replace(ReadBytes(fromFile), kDate, ""), std::regex_replace(ReadBytes(fromList), kDate, ""));
    EXPECT_NE(PageText(fromFile, 1).find("Lukasz Zólw"), std::string::npos) << PageText(fromFile, 1);
  } else {
    EXPECT_EQ(ReadBytes(fromFile), ReadBytes(fromList));
    // ó is 0xA2 in code page 437.
    EXPECT_EQ(ReadBytes(fromFile).rfind("Lukasz Z\xA2lw\r\nul. Swietokrzyska 12\r\n", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, CodePage437,
    ::testing::Values(BytePrinter{"File", [](const std::string& file) { return file; }, "", ".prn"},
                      BytePrinter{"Command", [](const std::string& file) { return "|cat > '" + file + "'"; }, "",
                                  ".prn"},
                      BytePrinter{"PdfForm", [](const std::string& file) { return "pdf:" + file; }, "5160,layout=form",
                                  ".pdf"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace korvan::testing
