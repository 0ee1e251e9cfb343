// The PDF label printer as LPT1: which kind each setting makes, the start
// checks of KORVAN_LPT1 and KORVAN_LABELS, and "pdf|COMMAND" runs for real,
// each one job whose PDF is whole once its run has ended; a run given up
// stops the command before its input ends, so that it never has the end of
// a document that is not whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "pdf/glabels_catalogue.h"
#include "host/printers/lpt1_device.h"
#include "host/printers/lpt1_printer.h"
#include "host/printers/pdf_printer_device.h"
#include "tests/support/fake_host.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::PdfInfo;
using testing::PrinterFailureName;

std::string NoFontProblem() { return {}; }
std::string AFontProblem() { return "the font /x/Mono.ttf cannot be loaded"; }

TEST(PrinterSettingChecks, Lpt1IsRefusedAtStartWithoutItsCommandOrFileOrInAPdfFormWithoutItsFont) {
  const struct {
    const char* lpt1;
    bool fontMissing;
    std::optional<std::string> problem;
  } cases[] = {
      {"pdf:labels.pdf", false, std::nullopt},
      {"pdf|lp -d office", false, std::nullopt},
      {"pdf:", false, "pdf: needs the name of the file to write, such as pdf:labels.pdf"},
      {"pdf|", false, "pdf| needs the command to run, such as pdf|lp -d office"},
      {"pdf| \t ", false, "pdf| needs the command to run, such as pdf|lp -d office"},
      {"|", true, "| needs the command to run, such as |lp -d labels -o raw"},
      {"|   ", false, "| needs the command to run, such as |lp -d labels -o raw"},
      {"pdf: \t", false, "pdf: needs the name of the file to write, such as pdf:labels.pdf"},
      {"pdf: x", false, std::nullopt},  // a file whose name begins with a blank
      {"pdf:labels.pdf", true, "the font /x/Mono.ttf cannot be loaded, which the PDF label printer needs"},
      {"pdf|lp", true, "the font /x/Mono.ttf cannot be loaded, which the PDF label printer needs"},
      // The text printer needs no font, and is met as a printer at a print.
      {"/dev/usb/lp0", true, std::nullopt},
      {"|lp -o raw", true, std::nullopt},
      {"", true, std::nullopt},
      {"pdf", false, std::nullopt},  // a file named so
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lpt1) + (c.fontMissing ? ", no font" : ""));
    EXPECT_EQ(Lpt1SettingProblem(c.lpt1, c.fontMissing ? AFontProblem : NoFontProblem), c.problem);
  }
  // The font of the build's machine serves.
  EXPECT_EQ(Lpt1SettingProblem("pdf:labels.pdf"), std::nullopt);
}

// A FIFO in the font's place would hold FreeType in open() for ever: it is
// told from a font file without waiting. Run in a child that an alarm ends.
TEST(PrinterSettingChecks, AFontFileThatIsAFifoIsToldWithoutWaiting) {
  testing::TemporaryDirectory directory;
  const std::string fifo = (directory.path() / "Mono.ttf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        alarm(5);
        std::_Exit(FontFileProblem(fifo.c_str()) == "is not a regular file" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FontFileProblem((directory.path() / "none.ttf").c_str()), "cannot be loaded");
  EXPECT_EQ(FontFileProblem(kFontFile), "");
}

TEST(PrinterSettingChecks, LabelsAreRefusedForAnUnknownStockOrOptionInOneLineWithoutTheVariablesName) {
  const struct {
    const char* labels;
    std::optional<std::string> problem;
  } cases[] = {
      {"", std::nullopt},
      {"roll", std::nullopt},
      {"5160,start=4,outline", std::nullopt},
      {"L7160", std::nullopt},
      {"5106", "unknown label stock \"5106\" (korvan stocks lists the stocks)"},
      {"5160,strat=4", "unknown option \"strat=4\" (the options are start=N, outline, margin=, margin-x=, margin-y=, "
                       "rotate=auto, rotate=yes or rotate=no, offset-x=, offset-y=, layout=label or layout=form, font=, "
                       "size= and align=left or align=centre)"},
      {"5160,start=31", "start= takes a label from 1 to 30 on 5160, not \"31\""},
      {"roll,start=2", "start= is for sheets of labels; roll has one a page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels);
    EXPECT_EQ(StockSettingProblem(c.labels), c.problem);
  }
}

TEST(MakeLpt1DeviceTest, ThePdfFormsMakeThePdfLabelPrinterAndTheRestTheTextPrinter) {
  for (const char* pdf : {"pdf:labels.pdf", "pdf|lp -d office"}) {
    EXPECT_NE(dynamic_cast<PdfPrinterDevice*>(MakeLpt1Device(pdf, "5160").get()), nullptr) << pdf;
  }
  for (const char* text : {"", "/dev/usb/lp0", "labels.prn", "|lp -o raw", "pdf.prn", "PDF:x"}) {
    EXPECT_NE(dynamic_cast<Lpt1Printer*>(MakeLpt1Device(text, "5160").get()), nullptr) << text;
  }
}

TEST(MakeLpt1DeviceTest, AStockThatCannotBeUsedMakesAPrinterThatIsUnavailableAndMakesNothing) {
  testing::TemporaryDirectory temporary;
  const std::unique_ptr<Lpt1Device> device =
      MakeLpt1Device("pdf:" + (temporary.path() / "labels.pdf").string(), "5106");
  EXPECT_EQ(PrinterFailureName(device->Open()), "Unavailable");
  device->Close();
  EXPECT_TRUE(fs::is_empty(temporary.path()));
}

// ---- pdf:FILE ------------------------------------------------------------

// A run that the program's end cuts short (a request to end it, met in the
// middle of a print) is not a whole document: nothing takes the name.
TEST(PdfFileDeviceTest, ARunStillOpenAtTheProgramsEndLeavesNoFile) {
  testing::TemporaryDirectory temporary;
  std::string bytes;
  for (int n = 0; n < 2000; ++n) bytes += "Label " + std::to_string(n) + "\r\n4 Elm Road\r\n\r\n\r\n\r\n\r\n";
  {
    PdfPrinterDevice device({PdfPrinterTarget::Kind::kFile, (temporary.path() / "labels.pdf").string()}, StockSetting{});
    ASSERT_EQ(PrinterFailureName(device.Open()), "None");
    std::size_t written = 0;
    ASSERT_EQ(PrinterFailureName(device.Write(bytes.data(), bytes.size(), written)), "None");
    EXPECT_FALSE(fs::is_empty(temporary.path())) << "nothing of the document was on the disk yet";
    device.Close();
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    EXPECT_EQ(device.LastFileName(), "");
  }
  EXPECT_TRUE(fs::is_empty(temporary.path()));
}

// ---- pdf|COMMAND ---------------------------------------------------------

using Label = std::array<Text, 5>;

std::vector<Label> NumberedLabels(int count) {
  std::vector<Label> labels;
  for (int n = 1; n <= count; ++n) labels.push_back({"Label " + std::to_string(n), "4 Elm Road", "", "", ""});
  return labels;
}

class PdfCommandTest : public ::testing::Test {
 protected:
  PdfPrinterTarget Command(const std::string& command) {
    return {PdfPrinterTarget::Kind::kCommand, "cd " + testing::ShellQuoted(dir) + " && " + command};
  }
  static StockSetting StockOf(const char* labels) { return *ParseStockSetting(labels, InstalledCatalogue).setting; }

  // Sends the labels through the channel as one run, as the program prints.
  static void PrintRun(PrinterDevice& device, const std::vector<Label>& labels) {
    PrinterChannel channel(device);
    channel.BeginRun();
    for (const Label& label : labels) channel.SendLines(label, 1);
    channel.EndRun();
  }

  bool Exists(const std::string& name) const { return fs::exists(dir / name); }

  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
};

TEST_F(PdfCommandTest, EachRunIsOneJobWhosePdfIsWholeWhenTheRunHasEnded) {
  PdfPrinterDevice device(Command("n=0; while [ -e job-$n.pdf ]; do n=$((n+1)); done; cat > tmp && mv tmp job-$n.pdf"),
                          StockOf("5160"));
  PrintRun(device, NumberedLabels(31));
  EXPECT_EQ(PdfInfo(dir / "job-0.pdf", "Pages"), "2");
  EXPECT_EQ(PdfInfo(dir / "job-0.pdf", "Page size"), "612 x 792 pts (letter)");
  EXPECT_FALSE(Exists("job-1.pdf"));
  PrintRun(device, NumberedLabels(1));
  EXPECT_EQ(PdfInfo(dir / "job-1.pdf", "Pages"), "1");
  EXPECT_EQ(testing::PageText(dir / "job-1.pdf", 1), "Label 1\n4 Elm Road\n");
  device.Close();
  EXPECT_FALSE(Exists("job-2.pdf"));
  EXPECT_EQ(device.FailureNotes(), "");
}

// The command ignores SIGTERM, as its shell has it: it is still reading when
// it is told to end, and would go on to the line after cat if its input
// ended before it was killed.
constexpr const char* kReadsUntilItsInputEnds = "trap '' TERM; cat > part.pdf; echo ended > saw-the-end";

TEST_F(PdfCommandTest, ARunGivenUpStopsTheCommandBeforeItsInputEnds) {
  for (const bool atProgramEnd : {false, true}) {
    SCOPED_TRACE(atProgramEnd ? "cut short by the program's end" : "abandoned by an error");
    PdfPrinterDevice device(Command(kReadsUntilItsInputEnds), StockOf("roll"));
    // More than a pipe holds, so the command has part of the document.
    const std::string bytes = [] {
      testing::CapturingPrinter printer;
      PrinterChannel channel(printer);
      for (const Label& label : NumberedLabels(3000)) channel.SendLines(label, 1);
      return printer.bytes;
    }();
    ASSERT_EQ(PrinterFailureName(device.Open()), "None");
    std::size_t written = 0;
    ASSERT_EQ(PrinterFailureName(device.Write(bytes.data(), bytes.size(), written)), "None");
    if (atProgramEnd) {
      device.Close();
    } else {
      EXPECT_EQ(PrinterFailureName(device.EndRun(true)), "None");
    }
    EXPECT_TRUE(Exists("part.pdf")) << "the command never ran";
    EXPECT_FALSE(Exists("saw-the-end")) << "the command read the end of a document that was not whole";
    // Stopped by the printer, the command did not fail.
    EXPECT_EQ(device.FailureNotes(), "");
    fs::remove(dir / "part.pdf");
  }
}

TEST_F(PdfCommandTest, ACommandThatEndsPartWayIs57AndWhatItSaidIsNoted) {
  const std::string command = "head -c 100 > /dev/null; echo 'lp: no room on the spool' >&2; exit 4";
  PdfPrinterDevice device(Command(command), StockOf("roll"));
  testing::CapturingPrinter capture;
  PrinterChannel channel(capture);
  for (const Label& label : NumberedLabels(3000)) channel.SendLines(label, 1);
  ASSERT_EQ(PrinterFailureName(device.Open()), "None");
  std::size_t written = 0;
  PrinterFailure failure = device.Write(capture.bytes.data(), capture.bytes.size(), written);
  if (failure == PrinterFailure::kNone) {
    failure = device.EndRun(false);
  } else {
    EXPECT_LT(written, capture.bytes.size());
    EXPECT_EQ(PrinterFailureName(device.EndRun(true)), "None");
  }
  EXPECT_EQ(PrinterFailureName(failure), "IoError");
  const std::string notes = device.FailureNotes();
  EXPECT_NE(notes.find("ended with exit status 4; the last it wrote on its error output:\n"
                       "  lp: no room on the spool\n"),
            std::string::npos)
      << notes;
}

}  // namespace
}  // namespace korvan

// ---- lines cut by the label layout -----------------------------------------

namespace korvan {
namespace {

// On 5160 a line of 80 keeps 59 characters at 5 pt: 21 are lost and told,
// one note a line, naming the print by its number and its file or job; the
// form cuts as a printer does, and tells nothing.
constexpr const char* kMono5160 = "5160,font=DejaVu Sans Mono";

// In a fixed-pitch face, so that the count is plain: 59 characters fit
// across a 5160 label at 5 pt.
TEST_F(PdfCommandTest, EachLineTheLabelLayoutCutIsNotedWithItsPrintLabelAndLine) {
  std::string eighty(79, 'x');
  eighty += '\x82';  // é in code page 437
  const std::string lost = std::string(20, 'x') + "\xc3\xa9";
  const std::vector<Label> labels = {{"Ann Lee", "", "", "", ""}, {eighty, "", "", "", ""}};
  const std::vector<Label> second = {{"Bo", eighty, "", "", eighty}};
  {
    PdfPrinterDevice device({PdfPrinterTarget::Kind::kFile, (dir / "labels.pdf").string()}, StockOf(kMono5160));
    PrintRun(device, labels);
    PrintRun(device, second);
    EXPECT_EQ(device.FailureNotes(),
              "korvan: print 1 (" + (dir / "labels.pdf").string() + "), label 2, line 1: cut, 21 characters lost: \"" +
                  lost + "\"\n" + "korvan: print 2 (" + (dir / "labels-2.pdf").string() +
                  "), label 1, line 2: cut, 21 characters lost: \"" + lost + "\"\n" + "korvan: print 2 (" +
                  (dir / "labels-2.pdf").string() + "), label 1, line 5: cut, 21 characters lost: \"" + lost + "\"\n");
  }
  {
    PdfPrinterDevice device(Command("cat > job.pdf"), StockOf(kMono5160));
    PrintRun(device, labels);
    EXPECT_EQ(device.FailureNotes(), "korvan: print 1 (the job of cd " + testing::ShellQuoted(dir) +
                                         " && cat > job.pdf), label 2, line 1: cut, 21 characters lost: \"" + lost +
                                         "\"\n");
  }
  {
    PdfPrinterDevice device({PdfPrinterTarget::Kind::kFile, (dir / "form.pdf").string()}, StockOf("5160,layout=form"));
    PrintRun(device, labels);
    EXPECT_TRUE(fs::exists(dir / "form.pdf"));
    EXPECT_EQ(device.FailureNotes(), "");
  }
}

}  // namespace
}  // namespace korvan
