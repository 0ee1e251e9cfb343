// A document made of parts, as the PDF label printer makes a long one (here
// parts of three pages, so that a few labels make several): one document
// whose every page is in its place with its text, whose cross-reference
// table names each object where it stands, and that Ghostscript reads
// without a complaint; a document of one part is Cairo's own, untouched.

#include <gtest/gtest.h>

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

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each object the table names as in use stands at its offset; every object
// of the file is named.
void ExpectTableTrue(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  const std::size_t table = std::stoull(pdf.substr(startxref + 10));
  ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
  std::istringstream in(pdf.substr(table + 5));
  std::size_t first = 0, count = 0;
  in >> first >> count;
  in.get();
  ASSERT_EQ(first, 0u);
  std::size_t used = 0;
  for (std::size_t n = 0; n < count; ++n) {
    std::string entry(20, '\0');
    in.read(entry.data(), 20);
    if (entry[17] != 'n') continue;
    ++used;
    const std::size_t offset = std::stoull(entry.substr(0, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"), 0) << "object " << n;
  }
  const std::regex header("(^|\n)[0-9]+ 0 obj\n");
  EXPECT_EQ(used, static_cast<std::size_t>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), header),
                                                         std::sregex_iterator())));
}

class DocumentJoinerTest : public ::testing::Test {
 protected:
  fs::path Print(const char* labels, int count, std::int64_t pagesPerPart) {
    const StockSettingResult setting = ParseStockSetting(labels, InstalledCatalogue);
    EXPECT_TRUE(setting.setting) << setting.message;
    auto sink = std::make_unique<PdfFileSink>((temporary.path() / "labels.pdf").string());
    PdfFileSink& files = *sink;
    PdfLabelPrinter printer(*setting.setting, std::move(sink), pagesPerPart);
    {
      testing::CapturingPrinter capture;
      PrinterChannel channel(capture);
      for (int n = 1; n <= count; ++n) {
        channel.SendLines(std::array<Text, 5>{"Label " + std::to_string(n), "4 Elm Road", "", "", ""}, 1);
      }
      EXPECT_EQ(PrinterFailureName(printer.BeginRun()), "None");
      std::size_t written = 0;
      EXPECT_EQ(PrinterFailureName(printer.Write(capture.bytes.data(), capture.bytes.size(), written)), "None");
      EXPECT_EQ(PrinterFailureName(printer.EndRun()), "None");
    }
    return files.LastName();
  }

  testing::TemporaryDirectory temporary;
};

TEST_F(DocumentJoinerTest, PartsMakeOneDocumentWithEveryPageInItsPlace) {
  const struct {
    const char* labels;
    int count, pages, perPage;
  } cases[] = {
      {"roll", 8, 8, 1},              // three parts, the last of two pages
      {"roll", 9, 9, 1},              // three whole parts
      {"roll,layout=form", 7, 7, 1},  // the form's too
      {"5160,outline", 100, 4, 30},   // two parts of a sheet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.labels) + ", " + std::to_string(c.count) + " labels");
    const fs::path pdf = Print(c.labels, c.count, 3);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), std::to_string(c.pages));
    const std::string bytes = FileBytes(pdf);
    ExpectTableTrue(bytes);
    EXPECT_EQ(bytes.find("/Transparency"), std::string::npos);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(bytes.find("%PDF-", 1), std::string::npos);  // one header
    for (int page = 1; page <= c.pages; ++page) {
      const std::string text = PageText(pdf, page);
      const std::regex first("(^|\\s)Label " + std::to_string((page - 1) * c.perPage + 1) + "\\s");
      EXPECT_TRUE(std::regex_search(text, first)) << "page " << page << ":\n" << text;
    }
    // Read strictly, the way a printer's filters read it.
    EXPECT_EQ(CommandOutput("pdfinfo " + ShellQuoted(pdf) + " 2>&1 >/dev/null"), "");
    EXPECT_EQ(CommandOutput("gs -q -dSAFER -dPDFSTOPONERROR -dPDFSTOPONWARNING -dNOPAUSE -dBATCH -sDEVICE=nullpage " +
                            ShellQuoted(pdf) + " 2>&1"),
              "");
    fs::remove(pdf);
  }
}

// Up to a part's pages the document is the one Cairo wrote: its own page
// tree, table and trailer.
TEST_F(DocumentJoinerTest, ADocumentOfOnePartIsCairosOwn) {
  const std::string whole = FileBytes(Print("roll", 3, 3));
  const std::string alone = FileBytes(Print("roll", 3, 1000));
  const std::regex date(R"(/CreationDate \(D:[0-9Z+'-]*\))");
  EXPECT_EQ(std::regex_replace(whole, date, ""), std::regex_replace(alone, date, ""));
  EXPECT_NE(whole.find("/Producer (cairo"), std::string::npos);
}

}  // namespace
}  // namespace korvan
