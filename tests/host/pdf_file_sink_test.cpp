// The documents of "pdf:FILE" on the real file system: the numbered names,
// no file ever replaced, nothing left of an abandoned document, and each
// failure as its printer failure: a file that cannot be made 68, a full
// disk 27 (/dev/full, and the file size limit for a regular file).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/printers/pdf_file_sink.h"
#include "pdf/pdf_printer.h"
#include "tests/support/fake_host.h"
#include "tests/support/real_files.h"
#include "tests/support/route_faults.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::OpenDescriptors;
using testing::PrinterFailureName;
using testing::ReadBytes;
using testing::WriteBytes;

TEST(NumberedPdfNameTest, TheNumberGoesBeforeTheExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    int number;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{{"labels.pdf", 1, "labels.pdf"},
                                         {"labels.pdf", 2, "labels-2.pdf"},
                                         {"/tmp/out/labels.pdf", 12, "/tmp/out/labels-12.pdf"},
                                         {"a.b/labels", 3, "a.b/labels-3"},
                                         {"x/sheet.2024.pdf", 2, "x/sheet.2024-2.pdf"},
                                         {".pdf", 2, ".pdf-2"},
                                         {"dir/.hidden", 2, "dir/.hidden-2"}}) {
    EXPECT_EQ(NumberedPdfName(c.path, c.number), c.expected) << c.path << " " << c.number;
  }
}

// The names in the directory, sorted; a document being written would show.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const unsigned char kDocument[] = "%PDF-1.5 a document\n%%EOF\n";

PrinterFailure WriteDocument(PdfFileSink& sink, std::size_t times = 1) {
  for (std::size_t n = 0; n < times; ++n) {
    if (const PrinterFailure failure = sink.Write(kDocument, sizeof kDocument - 1); failure != PrinterFailure::kNone) {
      return failure;
    }
  }
  return PrinterFailure::kNone;
}

class PdfFileSinkTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
};

TEST_F(PdfFileSinkTest, EachDocumentTakesTheNextFreeNameAndNoFileIsReplaced) {
  WriteBytes(dir / "labels.pdf", "an older file");
  WriteBytes(dir / "labels-3.pdf", "another");
  const int descriptors = OpenDescriptors();
  PdfFileSink sink((dir / "labels.pdf").string());
  std::vector<std::string> given;
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(PrinterFailureName(sink.Begin()), "None");
    ASSERT_EQ(PrinterFailureName(WriteDocument(sink)), "None");
    ASSERT_EQ(PrinterFailureName(sink.Commit()), "None");
    given.push_back(fs::path(sink.LastName()).filename().string());
  }
  EXPECT_EQ(given, (std::vector<std::string>{"labels-2.pdf", "labels-4.pdf", "labels-5.pdf"}));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"labels-2.pdf", "labels-3.pdf", "labels-4.pdf", "labels-5.pdf",
                                                   "labels.pdf"}));
  EXPECT_EQ(ReadBytes(dir / "labels.pdf"), "an older file");
  EXPECT_EQ(ReadBytes(dir / "labels-3.pdf"), "another");
  EXPECT_EQ(ReadBytes(dir / "labels-4.pdf"), reinterpret_cast<const char*>(kDocument));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(PdfFileSinkTest, ADocumentIsInvisibleUnderItsNameUntilItIsWholeAndANameTakenMeanwhileIsKept) {
  PdfFileSink sink((dir / "labels.pdf").string());
  ASSERT_EQ(PrinterFailureName(sink.Begin()), "None");
  // More than one write's worth, so some of it is on the disk already.
  ASSERT_EQ(PrinterFailureName(WriteDocument(sink, 5000)), "None");
  EXPECT_FALSE(fs::exists(dir / "labels.pdf"));
  WriteBytes(dir / "labels.pdf", "made by someone else meanwhile");
  ASSERT_EQ(PrinterFailureName(sink.Commit()), "None");
  EXPECT_EQ(ReadBytes(dir / "labels.pdf"), "made by someone else meanwhile");
  EXPECT_EQ(fs::file_size(dir / "labels-2.pdf"), 5000 * (sizeof kDocument - 1));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"labels-2.pdf", "labels.pdf"}));
}

TEST_F(PdfFileSinkTest, AnAbandonedDocumentLeavesNothing) {
  {
    PdfFileSink sink((dir / "labels.pdf").string());
    ASSERT_EQ(PrinterFailureName(sink.Begin()), "None");
    ASSERT_EQ(PrinterFailureName(WriteDocument(sink, 5000)), "None");
    sink.Abandon();
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
    // Dropped unfinished, as when the program ends in the middle of a run.
    ASSERT_EQ(PrinterFailureName(sink.Begin()), "None");
    ASSERT_EQ(PrinterFailureName(WriteDocument(sink, 5000)), "None");
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

struct FailureCase {
  const char* name;
  std::string path;
  const char* atBegin;   // the failure of Begin
  const char* atCommit;  // then, when Begin succeeded, of the writes and Commit
};

TEST_F(PdfFileSinkTest, FailuresAreThePrintersOwnKinds) {
  WriteBytes(dir / "file", "");
  fs::create_directory(dir / "folder");
  const std::vector<FailureCase> cases = {
      {"a missing directory: cannot be made", (dir / "missing" / "labels.pdf").string(), "Unavailable", ""},
      {"a file where a directory should be", (dir / "file" / "labels.pdf").string(), "Unavailable", ""},
      {"a directory in the file's place", (dir / "folder").string(), "Unavailable", ""},
      {"no name at all", "", "Unavailable", ""},
      {"a full disk", "/dev/full", "None", "PaperOut"},
      {"a device that takes it", "/dev/null", "None", "None"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFileSink sink(c.path);
    ASSERT_EQ(PrinterFailureName(sink.Begin()), c.atBegin);
    if (std::string(c.atBegin) != "None") continue;
    PrinterFailure failure = WriteDocument(sink);
    if (failure == PrinterFailure::kNone) failure = sink.Commit();
    EXPECT_EQ(PrinterFailureName(failure), c.atCommit);
    sink.Abandon();
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"file", "folder"}));
}

// The whole printer on files: a disk that fills during the run gives 27 and
// leaves no PDF, whole or half, under any name. The file size limit stands
// in for the full disk; it is lowered in a child so this process keeps its own.
TEST_F(PdfFileSinkTest, AFullDiskDuringARunGivesPaperOutAndLeavesNoFile) {
  const fs::path file = dir / "labels.pdf";
  std::string bytes;
  for (int n = 0; n < 2000; ++n) bytes += "Label " + std::to_string(n) + "\r\n4 Elm Road\r\n\r\n\r\n\r\n\r\n";
  const bool passed = testing::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100 * 1024, 100 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    PdfLabelPrinter printer(StockSetting{}, std::make_unique<PdfFileSink>(file.string()));
    ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
    std::size_t written = 0;
    PrinterFailure failure = printer.Write(bytes.data(), bytes.size(), written);
    if (failure == PrinterFailure::kNone) failure = printer.EndRun();
    EXPECT_EQ(PrinterFailureName(failure), "PaperOut");
    EXPECT_LT(written, bytes.size());
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
  });
  EXPECT_TRUE(passed);
  EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

TEST_F(PdfFileSinkTest, ThePrinterOnAFullDeviceGivesPaperOutAtTheRunsEnd) {
  PdfLabelPrinter printer(StockSetting{}, std::make_unique<PdfFileSink>("/dev/full"));
  const std::string bytes = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  ASSERT_EQ(PrinterFailureName(printer.BeginRun()), "None");
  std::size_t written = 0;
  ASSERT_EQ(PrinterFailureName(printer.Write(bytes.data(), bytes.size(), written)), "None");
  EXPECT_EQ(PrinterFailureName(printer.EndRun()), "PaperOut");
  EXPECT_FALSE(printer.RunOpen());
}

}  // namespace
}  // namespace korvan

namespace korvan {
namespace {

// A valid name of 240 characters: the document is written under a short
// hidden name beside it, not under FILE's name and more, which would pass
// the 255 a name may have.
TEST_F(PdfFileSinkTest, AFileOfALongNameIsMadeAsAnyOther) {
  const std::string name = std::string(236, 'n') + ".pdf";
  PdfFileSink sink((dir / name).string());
  ASSERT_EQ(PrinterFailureName(sink.Begin()), "None");
  const std::string bytes = "%PDF-1.5\n%%EOF\n";
  EXPECT_EQ(PrinterFailureName(sink.Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())), "None");
  EXPECT_EQ(PrinterFailureName(sink.Commit()), "None");
  EXPECT_EQ(sink.LastName(), (dir / name).string());
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_EQ(PartFileName("/a/" + name, 1234, 5), "/a/.korvan-1234-5.pdf.part");
}

}  // namespace
}  // namespace korvan
