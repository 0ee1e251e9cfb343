// The PDF label printer failing for real in whole flows, through every route
// that can be in force: a PDF file that cannot be made 68, a full disk 27
// (/dev/full, and the file-size limit for a regular file), a command that
// fails 57. After each, no descriptor is left open, no PDF, whole or half,
// is under any name, and the next flow opens and writes its file normally.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "app/screen_loop.h"
#include "host/printers/lpt1_device.h"
#include "tests/support/real_files.h"
#include "tests/support/route_faults.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

struct PdfFault {
  const char* name;
  // KORVAN_LPT1; DIR/ stands for the test's own directory, and a file there
  // is written under a file-size limit.
  const char* setting;
  int number;
};
void PrintTo(const PdfFault& fault, std::ostream* out) { *out << fault.name; }

std::string PdfFaultName(const ::testing::TestParamInfo<std::tuple<PdfFault, ErrorRoute>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

class PdfPrinterFault : public RouteFaultTest, public ::testing::WithParamInterface<std::tuple<PdfFault, ErrorRoute>> {
 protected:
  void SetUp() override { route = std::get<1>(GetParam()); }
  DefaultSigpipe defaultSigpipe;
};

TEST_P(PdfPrinterFault, EndsThePrintingThroughTheRouteLeavingNoPdfAndTheProgramGoesOn) {
  const PdfFault& fault = std::get<0>(GetParam());
  std::string setting = fault.setting;
  const bool limited = setting.find("DIR/") != std::string::npos;
  if (limited) setting.replace(setting.find("DIR/"), 4, (directory.path() / "printed").string() + "/");
  fs::create_directory(directory.path() / "printed");
  const std::unique_ptr<Lpt1Device> printer = MakeLpt1Device(setting, "roll");
  InstallRoute();
  FileSizeLimit limit;
  // Copies enough for a PDF far larger than the limit and than a pipe holds.
  const std::string line = std::string(60, 'x') + "\r";
  MarkFlowStart();
  if (limited) keys.Then([&] { limit.Lower(4096); });
  keys.Type("1\r" + line + line + line + line + line + "YN600\r ").Then([&] { limit.Lift(); });
  AfterFault(fault.number, Route());
  afterRun = [&] { limit.Lift(); };
  RunAndCheck(files, *printer);
  EXPECT_TRUE(fs::is_empty(directory.path() / "printed")) << "a PDF, or a part of one, was left";
}

// A list whose last label ends early: the labels before it are printed, then
// 62 abandons the run. Its PDF, whole though it could be made, is not the
// print that was asked for, and takes no name.
using PdfPrintFlow = FlowTest;

TEST_F(PdfPrintFlow, AListThatFailsPartWayLeavesNoPdf) {
  const std::string label = "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
  PutFile("SHORT.LPI", label + label + "\"Cy\"\r\n\"Dale\"\r\n");
  fs::create_directory(directory.path() / "printed");
  const std::unique_ptr<Lpt1Device> printer =
      MakeLpt1Device("pdf:" + (directory.path() / "printed" / "labels.pdf").string(), "5160");
  Host host{fake.display, fake.keys, fake.clock, files, *printer, true};
  keys.Type("3\rshort\r ").Then([&] { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); }).Type("5\ry");
  EXPECT_EQ(RunProgram(host, ended), kExitFailed);
  EXPECT_EQ(Untold(), "printing the list SHORT stopped at label 3: Input past end of file\n");
  EXPECT_TRUE(fs::is_empty(directory.path() / "printed"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PdfPrinterFault,
    ::testing::Combine(::testing::Values(PdfFault{"FileInAFolderThatIsNotThere", "pdf:/no/such/folder/labels.pdf",
                                                  kDeviceUnavailable},
                                         PdfFault{"FileOnAFullDisk", "pdf:/dev/full", kOutOfPaper},
                                         PdfFault{"FileAtTheFileSizeLimit", "pdf:DIR/labels.pdf", kOutOfPaper},
                                         PdfFault{"CommandThatExitsAtOnce", "pdf|exit 0", kDeviceIoError},
                                         PdfFault{"CommandThatReadsAllThenFails", "pdf|cat >/dev/null; exit 3",
                                                  kDeviceIoError},
                                         PdfFault{"MisspeltCommand", "pdf|korvan-no-such-command", kDeviceIoError}),
                       kEveryRoute),
    PdfFaultName);

}  // namespace
}  // namespace korvan::testing
