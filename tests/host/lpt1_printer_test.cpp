// LPT1 on Linux: a file the bytes are appended to, a command that reads them,
// the default devices, and how write failures become printer failures. The
// real mappings are checked byte for byte through real files and commands.

#include <gtest/gtest.h>

#include <errno.h>
#include <linux/lp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "host/lpt1_printer.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::OpenDescriptors;
using testing::PrinterFailureName;
using testing::ReadBytes;

std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Writes everything, as the channel would hand it over.
PrinterFailure WriteAll(Lpt1Printer& printer, const std::string& bytes, std::size_t& written) {
  return printer.Write(bytes.data(), bytes.size(), written);
}

class Lpt1PrinterTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
};

// ---- A path: the bytes appended to a file -----------------------------------

TEST_F(Lpt1PrinterTest, AMissingFileIsCreatedAndGetsEveryByteUnchanged) {
  const fs::path file = dir / "labels.prn";
  Lpt1Printer printer(file.string());
  ASSERT_EQ(PrinterFailureName(printer.Open()), "None");
  std::size_t written = 0;
  EXPECT_EQ(PrinterFailureName(WriteAll(printer, AllByteValues(), written)), "None");
  EXPECT_EQ(written, 256u);
  printer.Close();
  EXPECT_TRUE(ReadBytes(file) == AllByteValues());
}

TEST_F(Lpt1PrinterTest, AnExistingFileIsAppendedTo) {
  const fs::path file = dir / "labels.prn";
  std::ofstream(file, std::ios::binary) << "earlier\r\n";
  {
    Lpt1Printer printer(file.string());
    PrinterChannel channel(printer);
    channel.SendLines(std::vector<Text>{"Ann Lee", "\xdb\x1a\t\rx", std::string(81, 'z')});
    channel.Close();
  }
  EXPECT_EQ(ReadBytes(file), "earlier\r\nAnn Lee\r\n\xdb\x1a\t\r\nx\r\n" + std::string(80, 'z') + "\r\nz\r\n");
}

struct OpenCase {
  const char* name;
  std::string (*setting)(const fs::path& dir);
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class FailedOpening : public Lpt1PrinterTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FailedOpening, IsUnavailableAndTheChannelRaises68) {
  const std::string setting = GetParam().setting(dir);
  Lpt1Printer printer(setting);
  EXPECT_EQ(PrinterFailureName(printer.Open()), "Unavailable");
  PrinterChannel channel(printer);
  EXPECT_EQ(ErrorOf([&] { channel.SendLine("Ann Lee"); }), kDeviceUnavailable);
  EXPECT_FALSE(channel.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Lpt1Printer, FailedOpening,
    ::testing::Values(OpenCase{"MissingDirectory", [](const fs::path& d) { return (d / "none" / "x.prn").string(); }},
                      OpenCase{"ADirectory", [](const fs::path& d) { return d.string(); }},
                      // Without a reader the opening fails at once instead of waiting.
                      OpenCase{"AFifoWithoutAReader",
                               [](const fs::path& d) {
                                 const fs::path fifo = d / "fifo";
                                 mkfifo(fifo.c_str(), 0600);
                                 return fifo.string();
                               }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Lpt1PrinterTest, AFullDeviceIsOutOfPaper) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Lpt1Printer printer("/dev/full");
  PrinterChannel channel(printer);
  EXPECT_EQ(ErrorOf([&] { channel.SendLine("Ann Lee"); }), kOutOfPaper);
  EXPECT_TRUE(channel.IsOpen());
  EXPECT_EQ(channel.PrinterColumn(), 0);
}

TEST_F(Lpt1PrinterTest, UnsetMeansTheDefaultDeviceWhichIsNeverCreated) {
  if (fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0")) GTEST_SKIP() << "a printer device is present";
  Lpt1Printer printer("");
  EXPECT_EQ(PrinterFailureName(printer.Open()), "Unavailable");
  EXPECT_FALSE(fs::exists("/dev/lp0"));
}

TEST(Lpt1Setting, ComesFromKorvanLpt1AndEmptyMeansUnset) {
  setenv("KORVAN_LPT1", "|lp -o raw", 1);
  EXPECT_EQ(Lpt1SettingFromEnvironment(), "|lp -o raw");
  setenv("KORVAN_LPT1", "", 1);
  EXPECT_EQ(Lpt1SettingFromEnvironment(), "");
  unsetenv("KORVAN_LPT1");
  EXPECT_EQ(Lpt1SettingFromEnvironment(), "");
}

// ---- |command: the bytes on the command's standard input -------------------

TEST_F(Lpt1PrinterTest, ACommandGetsEveryByteAndIsWaitedForAtClose) {
  const fs::path file = dir / "out.prn";
  Lpt1Printer printer("|cat > '" + file.string() + "'");
  ASSERT_EQ(PrinterFailureName(printer.Open()), "None");
  // More than a pipe holds, so the command must be reading while we write.
  std::string bytes;
  for (int i = 0; i < 1024; ++i) bytes += AllByteValues();
  std::size_t written = 0;
  EXPECT_EQ(PrinterFailureName(WriteAll(printer, bytes, written)), "None");
  EXPECT_EQ(written, bytes.size());
  printer.Close();
  // Close waited for cat, so the file is complete now.
  EXPECT_TRUE(ReadBytes(file) == bytes);
}

TEST_F(Lpt1PrinterTest, ACommandThatEndsEarlyGives57AndNoSigpipe) {
  // The default disposition: the printer must keep SIGPIPE off by itself.
  const auto previous = signal(SIGPIPE, SIG_DFL);
  {
    Lpt1Printer printer("|exit 0");
    PrinterChannel channel(printer);
    // Far more than a pipe buffer holds, so the write meets the gone reader.
    const std::vector<Text> lines(20000, std::string(200, 'x'));
    EXPECT_EQ(ErrorOf([&] { channel.SendLines(lines); }), kDeviceIoError);
    EXPECT_TRUE(channel.IsOpen());
    // Still gone at the next line.
    EXPECT_EQ(ErrorOf([&] { channel.SendLine("Ann Lee"); }), kDeviceIoError);
    channel.Close();
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  signal(SIGPIPE, previous);
}

TEST_F(Lpt1PrinterTest, TheCommandStartsCleanAndNoDescriptorIsLeft) {
  const int before = OpenDescriptors();
  const auto previous = signal(SIGPIPE, SIG_IGN);  // as the program runs
  const fs::path file = dir / "open.prn";
  const fs::path pidFile = dir / "pid";
  std::vector<std::string> links;
  std::string status;
  {
    Lpt1Printer filePrinter(file.string());
    ASSERT_EQ(PrinterFailureName(filePrinter.Open()), "None");
    // The shell says who it is, then waits for cat while we look at it.
    Lpt1Printer command("|echo $$ > '" + pidFile.string() + ".new'; mv '" + pidFile.string() + ".new' '" +
                        pidFile.string() + "'; cat >/dev/null");
    ASSERT_EQ(PrinterFailureName(command.Open()), "None");
    for (int i = 0; i < 1000 && !fs::exists(pidFile); ++i) usleep(10000);
    const std::string shell = "/proc/" + std::to_string(std::stoi(ReadBytes(pidFile)));
    for (const auto& entry : fs::directory_iterator(shell + "/fd")) {
      std::error_code ignored;
      links.push_back(entry.path().filename().string() + " -> " + fs::read_symlink(entry.path(), ignored).string());
    }
    status = ReadBytes(shell + "/status");
    std::size_t written = 0;
    EXPECT_EQ(PrinterFailureName(WriteAll(command, "x", written)), "None");
    command.Close();
    filePrinter.Close();
  }
  signal(SIGPIPE, previous);
  EXPECT_EQ(OpenDescriptors(), before);

  std::string listing;
  for (const std::string& link : links) listing += link + "\n";
  EXPECT_EQ(listing.find(file.string()), std::string::npos) << listing;
  EXPECT_NE(listing.find("0 -> pipe:"), std::string::npos) << listing;
  EXPECT_NE(listing.find("1 -> /dev/null"), std::string::npos) << listing;
  EXPECT_NE(listing.find("2 -> /dev/null"), std::string::npos) << listing;
  // SigIgn is a hexadecimal mask; SIGPIPE (13) is bit 12.
  const auto at = status.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << status;
  const unsigned long long ignored = std::stoull(status.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << status.substr(at, 30);
}

// ---- Failure kinds of a failed write ----------------------------------------

struct ErrorCase {
  const char* name;
  int error;
  std::optional<int> status;
  PrinterFailure expected;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class WriteError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WriteError, HasItsFailureKind) {
  EXPECT_EQ(PrinterFailureName(PrinterFailureOfWriteError(GetParam().error, GetParam().status)),
            PrinterFailureName(GetParam().expected));
}

// A printer on line and without trouble: selected, no error (active low).
constexpr int kHealthy = LP_PSELECD | LP_PERRORP;

INSTANTIATE_TEST_SUITE_P(
    Lpt1Printer, WriteError,
    ::testing::Values(ErrorCase{"NoSpaceIsPaperOut", ENOSPC, std::nullopt, PrinterFailure::kPaperOut},
                      ErrorCase{"WouldBlockIsNotReady", EAGAIN, std::nullopt, PrinterFailure::kNotReady},
                      ErrorCase{"IoErrorWithoutStatus", EIO, std::nullopt, PrinterFailure::kIoError},
                      ErrorCase{"IoErrorStatusPaperOut", EIO, kHealthy | LP_POUTPA, PrinterFailure::kPaperOut},
                      ErrorCase{"IoErrorStatusPaperOutAndOffLine", EIO, LP_POUTPA, PrinterFailure::kPaperOut},
                      ErrorCase{"IoErrorStatusOffLine", EIO, LP_PERRORP, PrinterFailure::kNotReady},
                      ErrorCase{"IoErrorStatusError", EIO, LP_PSELECD, PrinterFailure::kFault},
                      ErrorCase{"IoErrorStatusHealthy", EIO, kHealthy, PrinterFailure::kIoError},
                      ErrorCase{"NoDeviceIsUnavailable", ENODEV, std::nullopt, PrinterFailure::kUnavailable},
                      ErrorCase{"NoSuchUnitIsUnavailable", ENXIO, std::nullopt, PrinterFailure::kUnavailable},
                      ErrorCase{"BrokenPipeIsIoError", EPIPE, std::nullopt, PrinterFailure::kIoError},
                      ErrorCase{"FileSizeLimitIsPaperOut", EFBIG, std::nullopt, PrinterFailure::kPaperOut},
                      ErrorCase{"AnythingElseIsIoError", EINVAL, std::nullopt, PrinterFailure::kIoError}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace korvan
