// LPT1 on Linux: a file the bytes are appended to, a command that reads them,
// the default devices, and how write failures become printer failures. The
// real mappings are checked byte for byte through real files and commands.

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "host/printers/lpt1_printer.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::DefaultSigpipe;
using testing::DescriptorListing;
using testing::OpenDescriptors;
using testing::ProcessFacts;
using testing::ReadProcessFacts;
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
  const DefaultSigpipe defaultSigpipe;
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
}

// A FIFO's reader that goes between two lines: the kernel raises SIGPIPE
// at the writer, and the printer must take it off again itself.
TEST_F(Lpt1PrinterTest, AFifoWhoseReaderGoesGives57AndNoSigpipe) {
  const DefaultSigpipe defaultSigpipe;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    Lpt1Printer printer(fifo.string());
    PrinterChannel channel(printer);
    EXPECT_EQ(ErrorOf([&] { channel.SendLine("Ann Lee"); }), 0);
    close(reader);
    EXPECT_EQ(ErrorOf([&] { channel.SendLine("4 Elm Road"); }), kDeviceIoError);
    EXPECT_EQ(ErrorOf([&] { channel.SendLine("Oakdale"); }), kDeviceIoError);
    channel.Close();
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Waits until the command has written its process id to `pidFile` (written
// whole under another name first) and has become `name` by exec; 0 if not.
pid_t CommandProcess(const fs::path& pidFile, const std::string& name) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(pidFile)) {
      const pid_t pid = std::stoi(ReadBytes(pidFile));
      if (ReadBytes("/proc/" + std::to_string(pid) + "/comm") == name + "\n") return pid;
    }
    usleep(10000);
  }
  return 0;
}

// A command that says who it is, then becomes `program` (same process).
std::string Announcing(const fs::path& pidFile, const std::string& program) {
  return "|echo $$ > '" + pidFile.string() + ".new'; mv '" + pidFile.string() + ".new' '" + pidFile.string() +
         "'; exec " + program;
}

TEST_F(Lpt1PrinterTest, TheCommandHasOnlyItsPipesAndNullInASessionOfItsOwn) {
  const int before = OpenDescriptors();
  const auto previous = signal(SIGPIPE, SIG_IGN);  // as the program runs
  const fs::path file = dir / "open.prn";
  const fs::path pidFile = dir / "pid";
  ProcessFacts command;
  ProcessFacts ours;
  const ProcessFacts inherited = ReadProcessFacts(getpid());
  {
    Lpt1Printer filePrinter(file.string());
    ASSERT_EQ(PrinterFailureName(filePrinter.Open()), "None");
    Lpt1Printer printer(Announcing(pidFile, "cat"));
    ASSERT_EQ(PrinterFailureName(printer.Open()), "None");
    const pid_t pid = CommandProcess(pidFile, "cat");
    ASSERT_NE(pid, 0);
    command = ReadProcessFacts(pid);
    // Every descriptor the printers opened here is close-on-exec.
    ours = ReadProcessFacts(getpid());
    std::size_t written = 0;
    EXPECT_EQ(PrinterFailureName(WriteAll(printer, "x", written)), "None");
    EXPECT_EQ(PrinterFailureName(printer.EndRun(false)), "None");
    EXPECT_EQ(printer.FailureNotes(), "");
    filePrinter.Close();
  }
  signal(SIGPIPE, previous);
  EXPECT_EQ(OpenDescriptors(), before);

  ASSERT_TRUE(command.found);
  const std::string listing = DescriptorListing(command);
  ASSERT_EQ(command.descriptors.size(), 3u) << listing;
  EXPECT_EQ(command.descriptors[0].rfind("pipe:", 0), 0u) << listing;
  EXPECT_EQ(command.descriptors[1], "/dev/null") << listing;
  EXPECT_EQ(command.descriptors[2].rfind("pipe:", 0), 0u) << listing;
  EXPECT_NE(command.descriptors[0], command.descriptors[2]) << listing;
  EXPECT_NE(command.session, getsid(0));
  EXPECT_EQ(command.controllingTerminal, 0);
  int opened = 0;
  for (const auto& [fd, closeOnExec] : ours.closeOnExec) {
    // The listing's own descriptor names the directory it lists.
    if (inherited.descriptors.count(fd) != 0 || ours.descriptors[fd].find("/fd") != std::string::npos) continue;
    ++opened;
    EXPECT_TRUE(closeOnExec) << "descriptor " << fd << " (" << ours.descriptors[fd] << ") is inherited by commands";
  }
  // The file, and the command's input, its error output and its end.
  EXPECT_GE(opened, 4) << DescriptorListing(ours);
}

TEST_F(Lpt1PrinterTest, TheCommandGetsTheDefaultSignalDispositions) {
  const auto previousPipe = signal(SIGPIPE, SIG_IGN);
  const auto previousSize = signal(SIGXFSZ, SIG_IGN);
  const fs::path pidFile = dir / "pid";
  std::string status;
  {
    Lpt1Printer printer(Announcing(pidFile, "cat"));
    ASSERT_EQ(PrinterFailureName(printer.Open()), "None");
    const pid_t pid = CommandProcess(pidFile, "cat");
    ASSERT_NE(pid, 0);
    status = ReadBytes("/proc/" + std::to_string(pid) + "/status");
    printer.EndRun(false);
  }
  signal(SIGPIPE, previousPipe);
  signal(SIGXFSZ, previousSize);
  // SigIgn and SigBlk are hexadecimal masks; signal n is bit n - 1.
  for (const char* mask : {"SigIgn:", "SigBlk:"}) {
    const auto at = status.find(mask);
    ASSERT_NE(at, std::string::npos) << status;
    const unsigned long long bits = std::stoull(status.substr(at + std::strlen(mask)), nullptr, 16);
    EXPECT_EQ(bits & ((1ULL << (SIGPIPE - 1)) | (1ULL << (SIGXFSZ - 1))), 0u) << status.substr(at, 30);
    if (std::string(mask) == "SigBlk:") {
      EXPECT_EQ(bits, 0u) << status.substr(at, 30);
    }
  }
}

// ---- A file that can grow no further, at a write's edge ---------------------

class FileAtAWriteBoundary : public Lpt1PrinterTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FileAtAWriteBoundary, StopsAtTheExactByteWithTheColumnOfTheBytesThatWent) {
  const std::size_t limit = GetParam();
  const fs::path file = dir / "limited.prn";
  // Lines of 100 letters, broken after their 80th: 106 printer bytes each,
  // so the limit falls inside lines, breaks and line ends alike, and a byte
  // out of place shows.
  std::string letters;
  for (int i = 0; i < 100; ++i) letters += static_cast<char>('a' + i % 26);
  const std::vector<Text> lines(1, letters);
  std::string stream;
  for (int n = 0; n < 2000; ++n) stream += letters.substr(0, 80) + "\r\n" + letters.substr(80) + "\r\n";
  int number = 0;
  int column = -1;
  {
    testing::FileSizeLimit sizeLimit;
    sizeLimit.Lower(limit);
    Lpt1Printer printer(file.string());
    PrinterChannel channel(printer);
    number = ErrorOf([&] {
      channel.BeginRun();
      for (int n = 0; n < 2000; ++n) channel.SendLines(lines);
      channel.EndRun();
    });
    channel.AbandonRun();
    column = channel.PrinterColumn();
    channel.Close();
  }
  EXPECT_EQ(number, kOutOfPaper);
  const std::string sent = ReadBytes(file);
  EXPECT_EQ(sent.size(), limit);
  EXPECT_TRUE(sent == stream.substr(0, limit));
  // Printable bytes since the last CR: the LF after it counts for nothing.
  int expected = 0;
  for (char c : sent) expected = c == '\r' ? 0 : c == '\n' ? expected : expected + 1;
  EXPECT_EQ(column, expected);
}

INSTANTIATE_TEST_SUITE_P(Lpt1Printer, FileAtAWriteBoundary,
                         ::testing::Values(std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                                           std::size_t{131072}),
                         [](const auto& test) { return "Limit" + std::to_string(test.param); });

// ---- |command: one job per print run ---------------------------------------

// The bytes of `copies` copies of a label, as a run sends them.
std::string SendCopies(PrinterChannel& channel, int copies) {
  const std::vector<Text> label = {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""};
  channel.BeginRun();
  for (int n = 0; n < copies; ++n) channel.SendLines(label, 1);
  channel.EndRun();
  std::string bytes;
  for (int n = 0; n < copies; ++n) bytes += "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  return bytes;
}

TEST_F(Lpt1PrinterTest, EachRunIsAJobThatHasEndedWhenTheRunEnds) {
  // Each job goes to the next free job-N, and is there whole once it ends.
  Lpt1Printer printer("|cd '" + dir.string() +
                      "' && n=0; while [ -e job-$n ]; do n=$((n+1)); done; cat > tmp-$n && mv tmp-$n job-$n");
  PrinterChannel channel(printer);
  const int before = OpenDescriptors();
  // 2000 copies are more than a pipe holds and more than one write.
  const std::string first = SendCopies(channel, 2000);
  EXPECT_TRUE(ReadBytes(dir / "job-0") == first);
  EXPECT_FALSE(fs::exists(dir / "job-1"));
  EXPECT_EQ(OpenDescriptors(), before) << "the job's pipes outlived it";
  const std::string second = SendCopies(channel, 1);
  EXPECT_EQ(ReadBytes(dir / "job-1"), second);
  // A run that sends nothing starts no job.
  SendCopies(channel, 0);
  EXPECT_FALSE(fs::exists(dir / "job-2"));
  channel.Close();
  EXPECT_EQ(printer.FailureNotes(), "");
}

struct JobCase {
  const char* name;
  const char* command;
  int copies;
  const char* howItEnded;  // in the note
  std::vector<std::string> lastLines;  // the error output shown, in order
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

class FailedJob : public Lpt1PrinterTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(FailedJob, Is57AtTheRunsEndWithTheLastLinesOfItsErrorOutputKept) {
  const JobCase& c = GetParam();
  Lpt1Printer printer(std::string("|") + c.command);
  PrinterChannel channel(printer);
  EXPECT_EQ(ErrorOf([&] { SendCopies(channel, c.copies); }), kDeviceIoError);
  channel.AbandonRun();
  const std::string notes = printer.FailureNotes();
  EXPECT_EQ(notes.rfind(std::string("korvan: the printer command \"") + c.command + "\" " + c.howItEnded, 0), 0u)
      << notes;
  std::string shown;
  for (const std::string& line : c.lastLines) shown += "  " + line + "\n";
  EXPECT_NE(notes.find(c.lastLines.empty() ? ".\n" : ":\n" + shown), std::string::npos) << notes;
  if (!c.lastLines.empty()) {
    EXPECT_EQ(notes.substr(notes.size() - shown.size()), shown) << notes;
  }
  // The next run is a job of its own, and fails again.
  EXPECT_EQ(ErrorOf([&] { SendCopies(channel, c.copies); }), kDeviceIoError);
  channel.AbandonRun();
  EXPECT_NE(printer.FailureNotes().find(notes, 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lpt1Printer, FailedJob,
    ::testing::Values(
        JobCase{"ExitStatus", "cat >/dev/null; echo 'lp: printer on fire' >&2; exit 3", 1, "ended with exit status 3",
                {"lp: printer on fire"}},
        JobCase{"False", "false", 1, "ended with exit status 1", {}},
        JobCase{"Misspelt", "korvan-no-such-command", 1, "ended with exit status 127",
                {"sh: 1: korvan-no-such-command: not found"}},
        JobCase{"Signal", "cat >/dev/null; kill -9 $$", 1, "was ended by signal 9", {}},
        // The bytes fit in the pipe, and nobody read them.
        JobCase{"ReadsNothingAndSucceeds", "exit 0", 1, "ended before it had read everything it was sent", {}},
        JobCase{"EndsWhileBeingWritten", "head -c 10 >/dev/null", 2000, "ended before it had read everything", {}},
        // dd reads the 40 bytes of the copy one at a time, and leaves the last.
        JobCase{"LeavesOneByteUnread", "dd bs=1 count=39 of=/dev/null 2>/dev/null", 1,
                "ended before it had read everything it was sent", {}},
        // More error output than a pipe holds, while its input is written:
        // read as it comes, so neither side waits for the other; the last
        // ten lines are shown.
        JobCase{"FloodsItsErrorOutput",
                "i=0; while [ $i -lt 20000 ]; do echo \"line $i\" >&2; i=$((i+1)); done; cat >/dev/null; exit 1", 2000,
                "ended with exit status 1",
                {"line 19990", "line 19991", "line 19992", "line 19993", "line 19994", "line 19995", "line 19996",
                 "line 19997", "line 19998", "line 19999"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The command has ended, its error output unread, before the run ends: what
// it wrote is taken when it is reaped, not lost with it.
TEST_F(Lpt1PrinterTest, ErrorOutputOfACommandThatEndedBeforeTheRunsEndIsKept) {
  const fs::path pidFile = dir / "pid";
  const std::string command = "echo $$ > '" + pidFile.string() + "'; echo 'lp: queue gone' >&2; exit 4";
  Lpt1Printer printer("|" + command);
  PrinterChannel channel(printer);
  const std::vector<Text> label = {"Ann Lee", "", "", "", ""};
  channel.BeginRun();
  channel.SendLines(label, 1);
  channel.SendGathered();
  // Looked at without reaping it, bounded: this command, no other child,
  // has ended.
  bool ended = false;
  for (int waited = 0; waited < 10'000 && !ended; ++waited) {
    const std::string pid = fs::exists(pidFile) ? ReadBytes(pidFile) : "";
    siginfo_t info{};
    ended = pid.ends_with("\n") &&
            waitid(P_PID, static_cast<id_t>(std::stol(pid)), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
    if (!ended) usleep(1000);
  }
  ASSERT_TRUE(ended) << "the command did not end";
  EXPECT_EQ(ErrorOf([&] { channel.EndRun(); }), kDeviceIoError);
  EXPECT_EQ(printer.FailureNotes(), "korvan: the printer command \"" + command +
                                        "\" ended with exit status 4; the last it wrote on its error output:\n"
                                        "  lp: queue gone\n");
}

TEST_F(Lpt1PrinterTest, ErrorOutputOfAJobThatSucceedsIsNoFailure) {
  Lpt1Printer printer("|cat >/dev/null; echo 'a warning' >&2");
  PrinterChannel channel(printer);
  EXPECT_EQ(ErrorOf([&] { SendCopies(channel, 1); }), 0);
  EXPECT_EQ(printer.FailureNotes(), "");
}

TEST_F(Lpt1PrinterTest, OnlyTheLastFiveFailedJobsAreNotedAndTheRestCounted) {
  Lpt1Printer printer("|cat >/dev/null; echo \"job $PPID\" >&2; exit 2");
  PrinterChannel channel(printer);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(ErrorOf([&] { SendCopies(channel, 1); }), kDeviceIoError);
    channel.AbandonRun();
  }
  const std::string notes = printer.FailureNotes();
  EXPECT_EQ(notes.rfind("korvan: 2 earlier failed print jobs are not shown.\n", 0), 0u) << notes;
  std::size_t count = 0;
  for (std::size_t at = notes.find("korvan: the printer command"); at != std::string::npos;
       at = notes.find("korvan: the printer command", at + 1))
    ++count;
  EXPECT_EQ(count, 5u) << notes;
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
