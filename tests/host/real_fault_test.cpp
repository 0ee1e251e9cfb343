// Faults the Linux host makes for real, met in whole flows: a full disk
// (a lowered file-size limit), a directory in a file's place, no free
// descriptor (a lowered RLIMIT_NOFILE in a child), a printer file on a full
// disk or at the file-size limit, and a printer command that ends early. Each through every route that
// can be in force; after each, no descriptor is left open and the next flow
// opens and writes its file normally.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>

#include "host/printers/lpt1_printer.h"
#include "tests/support/real_files.h"
#include "tests/support/route_faults.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

class RealFault : public RouteFaultTest, public ::testing::WithParamInterface<ErrorRoute> {
 protected:
  void SetUp() override { route = GetParam(); }
};

// ---- A full disk: a file-size limit ---------------------------------------

// The limit is lowered when the fault's flow begins and lifted at the first
// key after the fault, so the route's visit before and the next flow after
// write their files normally.
TEST_P(RealFault, AListAtTheFileSizeLimitKeepsItsWholeLinesOnly) {
  InstallRoute();
  FileSizeLimit limit;
  MarkFlowStart();
  // Room for the first line (12 bytes) and 8 bytes of the second.
  keys.Then([&] { limit.Lower(20); }).Type("2\rfull\rline one\rline two\r").Then([&] { limit.Lift(); });
  AfterFault(kDiskFull, Route());
  afterRun = [&] { limit.Lift(); };
  RunAndCheck();
  EXPECT_EQ(FileBytes("FULL.LPI"), "\"line one\"\r\n") << "a half line is left at the end";
}

TEST_P(RealFault, ALabelSavedAtTheFileSizeLimitIsNotPrinted) {
  InstallRoute();
  FileSizeLimit limit;
  MarkFlowStart();
  keys.Then([&] { limit.Lower(13); }).Type("1\rAnn Lee\r\r\r\r\rYYhome\r").Then([&] { limit.Lift(); });
  AfterFault(kDiskFull, Route());
  afterRun = [&] { limit.Lift(); };
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_EQ(FileBytes("HOME.LP1"), "\"Ann Lee\"\r\n");
}

// ---- A directory in the file's place ----------------------------------------

TEST_P(RealFault, ADirectoryInPlaceOfAListToWriteIsRefused) {
  fs::create_directory(directory.path() / "SMITH.LPI");
  InstallRoute();
  MeetFault("2\rsmith\r", kPathFileAccessError);
  RunAndCheck();
  EXPECT_TRUE(fs::is_directory(directory.path() / "SMITH.LPI"));
}

TEST_P(RealFault, ADirectoryInPlaceOfAListToPrintIsRefusedWithoutANotice) {
  fs::create_directory(directory.path() / "SMITH.LPI");
  InstallRoute();
  MeetFault("3\rsmith\r", kPathFileAccessError, ErrorRoute::kBadFilenameNotice);
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, "");
}

TEST_P(RealFault, ADirectoryInPlaceOfASavedLabelReturnsToTheMenuAtOnce) {
  fs::create_directory(directory.path() / "HOME.LP1");
  InstallRoute();
  MeetFault("4\rhome\r", kPathFileAccessError, ErrorRoute::kBackToMenu);
  RunAndCheck();
}

// ---- No free descriptor -----------------------------------------------------

// Lowers the process's descriptor limit to the lowest free descriptor, so the
// next opening fails with EMFILE, and puts it back.
class DescriptorLimit {
 public:
  DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &saved_); }
  void Lower() {
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    close(probe);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    ASSERT_LT(open("/dev/null", O_RDONLY | O_CLOEXEC), 0) << "the limit did not take";
    ASSERT_EQ(errno, EMFILE);
  }
  void Raise() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_P(RealFault, NoFreeDescriptorForAListToWriteIsTooManyFilesAndTheLimitRaisedAgainHelps) {
  InstallRoute();
  const bool passed = RunInChild([&] {
    DescriptorLimit limit;
    // At the menu: the list's flow opens nothing else before its file.
    keys.Then([&] { limit.Lower(); });
    MarkFlowStart();
    keys.Type("2\rmany\r").Then([&] { limit.Raise(); });
    AfterFault(kTooManyFiles, Route());
    afterRun = [&] { limit.Raise(); };
    RunAndCheck();
    EXPECT_FALSE(FileExists("MANY.LPI"));
  });
  EXPECT_TRUE(passed) << "the child's failures are above";
}

TEST_P(RealFault, NoFreeDescriptorForAListToPrintIsFileNotFoundWithTheNotice) {
  InstallRoute();
  PutFile("MANY.LPI", "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n");
  const bool passed = RunInChild([&] {
    DescriptorLimit limit;
    MarkFlowStart();
    // After the listing, which needs a descriptor of its own.
    keys.Type("3\r").Then([&] { limit.Lower(); }).Type("many\r").Then([&] { limit.Raise(); });
    AfterFault(kFileNotFound, ErrorRoute::kBadFilenameNotice);
    afterRun = [&] { limit.Raise(); };
    RunAndCheck();
    EXPECT_EQ(fake.printer.bytes, "");
  });
  EXPECT_TRUE(passed) << "the child's failures are above";
}

TEST_P(RealFault, NoFreeDescriptorForASavedLabelReturnsToTheMenuAtOnce) {
  InstallRoute();
  PutFile("MANY.LP1", "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n");
  const bool passed = RunInChild([&] {
    DescriptorLimit limit;
    MarkFlowStart();
    keys.Type("4\r").Then([&] { limit.Lower(); }).Type("many\r").Then([&] { limit.Raise(); });
    AfterFault(kFileNotFound, ErrorRoute::kBackToMenu);
    afterRun = [&] { limit.Raise(); };
    RunAndCheck();
  });
  EXPECT_TRUE(passed) << "the child's failures are above";
}

INSTANTIATE_TEST_SUITE_P(Routes, RealFault, kEveryRoute, RouteParamName);

// ---- Printers that fail -----------------------------------------------------

struct RealPrinter {
  const char* name;
  const char* setting;  // nullptr: a file of the test's directory, under a file-size limit
  int number;
  // Descriptors the printer holds once the route has run: a file stays open
  // until the program ends, a command's job is over with its run.
  int openAfter;
};
void PrintTo(const RealPrinter& printer, std::ostream* out) { *out << printer.name; }

std::string RealPrinterName(const ::testing::TestParamInfo<std::tuple<RealPrinter, ErrorRoute>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

class RealPrinterFault : public RouteFaultTest,
                         public ::testing::WithParamInterface<std::tuple<RealPrinter, ErrorRoute>> {
 protected:
  void SetUp() override { route = std::get<1>(GetParam()); }
  DefaultSigpipe defaultSigpipe;
};

TEST_P(RealPrinterFault, EndsThePrintingThroughTheRouteAndTheProgramGoesOn) {
  const RealPrinter& setting = std::get<0>(GetParam());
  const bool limited = setting.setting == nullptr;
  if (!limited && std::string(setting.setting) == "/dev/full" && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path printerFile = directory.path() / "printer.out";
  Lpt1Printer printer(limited ? printerFile.string() : setting.setting);
  InstallRoute();
  FileSizeLimit limit;
  // A megabyte of copies: far more than a pipe holds, so a command that no
  // longer reads is met whatever its timing.
  const std::string line = std::string(200, 'x') + "\r";
  MarkFlowStart();
  if (limited) keys.Then([&] { limit.Lower(4096); });
  keys.Type("1\r" + line + line + line + line + line + "YN1000\r ").Then([&] { limit.Lift(); });
  AfterFault(setting.number, Route(), setting.openAfter);
  afterRun = [&] { limit.Lift(); };
  RunAndCheck(files, printer);
  if (limited) {
    EXPECT_EQ(fs::file_size(printerFile), 4096u) << "every byte that fitted went";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RealPrinterFault,
    ::testing::Combine(::testing::Values(RealPrinter{"FileOnAFullDisk", "/dev/full", kOutOfPaper, 1},
                                         RealPrinter{"FileAtTheFileSizeLimit", nullptr, kOutOfPaper, 1},
                                         RealPrinter{"CommandThatExitsAtOnce", "|exit 0", kDeviceIoError, 0},
                                         RealPrinter{"CommandThatReadsTenBytes", "|head -c 10 >/dev/null",
                                                     kDeviceIoError, 0},
                                         RealPrinter{"CommandThatReadsAllThenFails", "|cat >/dev/null; exit 3",
                                                     kDeviceIoError, 0},
                                         RealPrinter{"MisspeltCommand", "|korvan-no-such-command", kDeviceIoError, 0}),
                       kEveryRoute),
    RealPrinterName);

}  // namespace
}  // namespace korvan::testing
