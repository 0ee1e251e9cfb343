// Whole labels of Unicode lines through the printer interface's hook: only
// the PDF label printer under its label layout has one; through the
// channel its labels make the same runs and jobs as bytes, fail as bytes
// do, and leave the same notes, a character no installed font has among
// them.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "host/printers/lpt1_device.h"
#include "host/printers/pdf_printer_device.h"
#include "host/process/signals.h"
#include "pdf/glabels_catalogue.h"
#include "tests/support/fake_host.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::PageText;
using testing::PdfInfo;

class PdfUnicodeDeviceTest : public ::testing::Test {
 protected:
  PdfPrinterTarget File(const char* name) const { return {PdfPrinterTarget::Kind::kFile, (dir / name).string()}; }
  PdfPrinterTarget Command(const std::string& command) const {
    return {PdfPrinterTarget::Kind::kCommand, "cd " + testing::ShellQuoted(dir) + " && " + command};
  }
  static StockSetting StockOf(const char* labels) { return *ParseStockSetting(labels, InstalledCatalogue).setting; }

  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
};

TEST_F(PdfUnicodeDeviceTest, OnlyThePdfLabelPrinterUnderTheLabelLayoutTakesUnicodeLabels) {
  EXPECT_NE(PdfPrinterDevice(File("a.pdf"), StockOf("5160")).UnicodeLabels(), nullptr);
  EXPECT_NE(PdfPrinterDevice(Command("cat > a.pdf"), StockOf("l7160,font=DejaVu Serif")).UnicodeLabels(), nullptr);
  EXPECT_EQ(PdfPrinterDevice(File("a.pdf"), StockOf("5160,layout=form")).UnicodeLabels(), nullptr);
  for (const char* text : {"labels.prn", "|cat > labels.prn"}) {
    EXPECT_EQ(MakeLpt1Device((dir / text).string(), "5160")->UnicodeLabels(), nullptr) << text;
  }
  testing::CapturingPrinter capture;
  EXPECT_FALSE(PrinterChannel(capture).TakesUnicodeLabels());
}

// Two runs of the channel, labels given whole and labels as bytes mixed:
// one job each, whole when its run has ended.
TEST_F(PdfUnicodeDeviceTest, EachRunOfWholeLabelsIsOneJobOfTheCommand) {
  PdfPrinterDevice device(Command("n=0; while [ -e job-$n.pdf ]; do n=$((n+1)); done; cat > tmp && mv tmp job-$n.pdf"),
                          StockOf("5160"));
  PrinterChannel channel(device);
  ASSERT_TRUE(channel.TakesUnicodeLabels());
  channel.BeginRun();
  channel.MarkPiece(1);
  channel.SendUnicodeLabel({"Łukasz Żółw", "ul. Świętokrzyska 12", "", "", ""});
  channel.MarkPiece(2);
  channel.SendLines(std::array<Text, 5>{"Ann Lee", "4 Elm Road", "", "", ""}, 1);
  channel.MarkPiece(3);
  channel.SendUnicodeLabel({"Δημήτρης Παπαδόπουλος", "", "", "", ""});
  EXPECT_FALSE(fs::exists(dir / "job-0.pdf"));
  channel.EndRun();
  EXPECT_EQ(PdfInfo(dir / "job-0.pdf", "Pages"), "1");
  // The first row of the sheet: three labels of 189 points, 198 apart.
  const fs::path job = dir / "job-0.pdf";
  EXPECT_EQ(PageText(job, 1, {13.5, 36, 189, 72}), "Łukasz Żółw\nul. Świętokrzyska 12\n");
  EXPECT_EQ(PageText(job, 1, {13.5 + 198, 36, 189, 72}), "Ann Lee\n4 Elm Road\n");
  EXPECT_EQ(PageText(job, 1, {13.5 + 396, 36, 189, 72}), "Δημήτρης Παπαδόπουλος\n");
  channel.BeginRun();
  channel.SendUnicodeLabel({"Дмитрий Петров", "", "", "", ""});
  channel.EndRun();
  EXPECT_EQ(PageText(dir / "job-1.pdf", 1), "Дмитрий Петров\n");
  channel.Close();
  EXPECT_EQ(device.FailureNotes(), "");
}

// A stock that cannot be used is 68 at the first label, as at the first
// byte; a disk that is full is 27 at the label whose page did not fit,
// the piece marked last.
TEST_F(PdfUnicodeDeviceTest, AWholeLabelFailsAsItsBytesWouldAtThePieceItIs) {
  const std::unique_ptr<Lpt1Device> unusable = MakeLpt1Device("pdf:" + (dir / "a.pdf").string(), "5106");
  ASSERT_NE(unusable->UnicodeLabels(), nullptr);
  PrinterChannel refused(*unusable);
  refused.BeginRun();
  refused.MarkPiece(1);
  try {
    refused.SendUnicodeLabel({"Ann Lee", "", "", "", ""});
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kDeviceUnavailable);
  }
  EXPECT_EQ(refused.FailedPiece(), 1);
  refused.AbandonRun();

  PdfPrinterDevice full({PdfPrinterTarget::Kind::kFile, "/dev/full"}, StockOf("roll"));
  PrinterChannel channel(full);
  channel.BeginRun();
  int failedAt = 0;
  try {
    for (int n = 1; n <= 100000; ++n) {
      channel.MarkPiece(n);
      failedAt = n;
      channel.SendUnicodeLabel({"Łukasz Żółw " + std::to_string(n), "", "", "", ""});
    }
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kOutOfPaper);
  }
  EXPECT_EQ(channel.FailedPiece(), failedAt);
  EXPECT_GT(failedAt, 1);
  channel.AbandonRun();
  channel.Close();
}

// The notes of a run: a line cut (in a fixed-pitch face, 59 characters fit
// a 5160 label at 5 pt) with its characters lost as given, and each
// character no installed font has, once, with the number of its other
// places and the package with a font for its script where one is known.
TEST_F(PdfUnicodeDeviceTest, ACutLineAndACharacterNoFontHasAreToldAsNotes) {
  const std::string uyghur = "\xF0\x90\xBD\xB0";  // U+10F70, in no installed font
  std::string polish;
  for (int n = 0; n < 8; ++n) polish += "Żółw ęąść ";  // 80 characters
  PdfPrinterDevice device(File("labels.pdf"), StockOf("5160,font=DejaVu Sans Mono"));
  PrinterChannel channel(device);
  channel.BeginRun();
  channel.SendUnicodeLabel({"Ann Lee", polish, "", "", ""});
  channel.SendUnicodeLabel({"x" + uyghur, "", "", "", uyghur});
  channel.EndRun();
  const std::string print = "korvan: print 1 (" + (dir / "labels.pdf").string() + ")";
  // 59 kept: five times ten and nine, so the tenth blank is lost first;
  // the blank at the line's end is no part of it.
  std::string lost = " Żółw ęąść Żółw ęąść";
  EXPECT_EQ(device.FailureNotes(),
            print + ", label 1, line 2: cut, 20 characters lost: \"" + lost + "\"\n" + print +
                ", label 2, line 1: no installed font has U+10F70 \"" + uyghur +
                "\"; no Debian package known here has a font for it (and 1 more place)\n");
}

// A request to end the program met as a label is handed over gives the run
// up and ends the program. In a child: the request stays.
TEST_F(PdfUnicodeDeviceTest, ARequestToEndTheProgramEndsItAtTheNextLabel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        PdfPrinterDevice device(File("labels.pdf"), StockOf("5160"));
        PrinterChannel channel(device);
        channel.BeginRun();
        channel.SendUnicodeLabel({"Ann Lee", "", "", "", ""});
        kill(getpid(), SIGTERM);
        int status = 0;
        try {
          channel.SendUnicodeLabel({"Bo Ek", "", "", "", ""});
        } catch (const ProgramEnd& end) {
          status = end.exitStatus;
        }
        std::_Exit(status == 128 + SIGTERM && fs::is_empty(dir) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvan
