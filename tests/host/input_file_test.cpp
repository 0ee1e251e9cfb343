// An address file read a part at a time: a regular file that shrinks under
// the reader is refused, not taken as whole; one that grows is read on; and
// a wait for a pipe ends at a request to end the program.

#include "host/files/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "console/program_end.h"
#include "host/process/signals.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

// Three parts and a little of a fourth.
const std::string kBytes = [] {
  std::string bytes;
  for (int n = 0; bytes.size() < 3 * 64 * 1024 + 100; ++n) bytes += "Name " + std::to_string(n) + ",Street\n";
  return bytes;
}();

struct ChangeCase {
  const char* name;
  // Done to the file after the first part has been read.
  std::function<void(const fs::path&)> change;
  // The failure, from its start after the file's name; empty when the
  // file is read to its end.
  std::string failure;
  std::size_t bytesRead;  // before the end or the failure
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedWhileRead : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedWhileRead, IsRefusedWhenItShrankAndReadOnWhenItGrew) {
  const ChangeCase& c = GetParam();
  TemporaryDirectory directory;
  const fs::path file = directory.path() / "a.csv";
  WriteBytes(file, kBytes);
  std::istringstream unused;
  InputFile input(file.string(), unused);
  std::string part;
  ASSERT_TRUE(input.Next(part));
  std::size_t read = part.size();
  c.change(file);
  std::string failure;
  try {
    while (input.Next(part)) read += part.size();
  } catch (const InputFileFailure& refused) {
    failure = refused.why;
  }
  EXPECT_EQ(failure, c.failure.empty() ? "" : file.string() + " was cut short while it was read: " + c.failure);
  EXPECT_EQ(read, c.bytesRead);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedWhileRead,
    ::testing::Values(
        ChangeCase{"Unchanged", [](const fs::path&) {}, "", kBytes.size()},
        // Cut below what was read: the next read meets the end at once.
        ChangeCase{"CutBelowWhatWasRead", [](const fs::path& file) { fs::resize_file(file, 1000); },
                   "it holds 1000 bytes now, and 65536 had been read", 65536},
        // Cut past what was read: its end comes before the size it had.
        ChangeCase{"CutPastWhatWasRead", [](const fs::path& file) { fs::resize_file(file, 100'000); },
                   "it held " + std::to_string(kBytes.size()) + " bytes when it was opened, and its end came after 100000",
                   100'000},
        // Cut and written again, longer than what was read, shorter than
        // it was: the new bytes are no part of the file that was opened.
        ChangeCase{"CutAndWrittenAgain",
                   [](const fs::path& file) {
                     fs::resize_file(file, 0);
                     WriteBytes(file, kBytes.substr(0, 70'000));
                   },
                   "it held " + std::to_string(kBytes.size()) + " bytes when it was opened, and its end came after 70000",
                   70'000},
        ChangeCase{"Grown", [](const fs::path& file) { fs::resize_file(file, kBytes.size() + 5000); }, "",
                   kBytes.size() + 5000}),
    [](const auto& one) { return std::string(one.param.name); });

// Files whose size says nothing (/proc gives 0 for all) are read to their end.
TEST(InputFileTest, AFileWithoutASizeIsReadToItsEnd) {
  std::istringstream unused;
  InputFile input("/proc/self/status", unused);
  std::string part;
  std::string all;
  while (input.Next(part)) all += part;
  EXPECT_NE(all.find("Name:"), std::string::npos);
}

// Standard input that stands inside a regular file (a part read by the
// shell before) is read from there on; the size is not taken for its own.
TEST(InputFileTest, StandardInputPartReadIsReadOnFromWhereItStands) {
  TemporaryDirectory directory;
  WriteBytes(directory.path() / "in.csv", kBytes);
  EXPECT_EXIT(
      {
        const int fd = open((directory.path() / "in.csv").c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0 || lseek(STDIN_FILENO, 1000, SEEK_SET) != 1000) std::_Exit(3);
        InputFile input("-", std::cin);
        std::string part;
        std::size_t read = 0;
        while (input.Next(part)) read += part.size();
        std::_Exit(read == kBytes.size() - 1000 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A pipe and a FIFO that bring nothing: a request to end the program cuts
// the wait short with its status, whether it came before the wait or
// during it, and with or without the wake-up pipe. In a child, as the
// handlers are the process's.
struct WaitCase {
  const char* name;
  bool fifo;
  bool fifoWriter;  // a writer that keeps the FIFO open and writes nothing
  bool signalBeforeTheWait;
  bool withoutWakePipe;  // no descriptor left for it: the wait looks now and then
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

// The child's part: waits for standard input (a pipe) or the FIFO, and
// ends with the status of the ProgramEnd that cut the wait short.
[[noreturn]] void WaitThenEnd(const WaitCase& c, const fs::path& fifo) {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0) std::_Exit(3);
  if (c.withoutWakePipe) {
    // One descriptor left, where a pipe needs two.
    const rlimit few{32, 32};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) std::_Exit(3);
    int last = -1;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) last = fd;
    close(last);
  }
  InstallSignalHandlers(Interrupt::kEndsTheProgram);
  if (c.withoutWakePipe && SignalPollLimitMs() < 0) std::_Exit(4);
  if (c.fifoWriter && open(fifo.c_str(), O_RDWR) < 0) std::_Exit(3);
  // A wait that never ends fails the test, bounded.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::_Exit(6);
  }).detach();
  std::istringstream unused;
  InputFile input(c.fifo ? fifo.string() : "-", c.fifo ? static_cast<std::istream&>(unused) : std::cin);
  if (c.signalBeforeTheWait) {
    raise(SIGTERM);
  } else {
    alarm(1);  // SIGALRM: one more ending signal
  }
  std::string part;
  try {
    input.Next(part);
  } catch (const ProgramEnd& end) {
    std::_Exit(end.exitStatus);
  }
  std::_Exit(5);
}

class WaitForInput : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitForInput, EndsAtARequestToEnd) {
  TemporaryDirectory directory;
  const fs::path fifo = directory.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(WaitThenEnd(GetParam(), fifo),
              ::testing::ExitedWithCode(GetParam().signalBeforeTheWait ? 128 + SIGTERM : 128 + SIGALRM),
              GetParam().withoutWakePipe ? "korvan: the pipe that wakes a wait at a request to end could not be made: "
                                           "Too many open files\n"
                                         : "");
}

INSTANTIATE_TEST_SUITE_P(Table, WaitForInput,
                         ::testing::Values(WaitCase{"PipeDuringTheWait", false, false, false, false},
                                           WaitCase{"PipeBeforeTheWait", false, false, true, false},
                                           WaitCase{"FifoDuringTheWait", true, true, false, false},
                                           WaitCase{"FifoBeforeTheWait", true, true, true, false},
                                           WaitCase{"FifoWithoutAWriter", true, false, false, false},
                                           WaitCase{"PipeWithoutTheWakePipe", false, false, false, true}),
                         [](const auto& one) { return std::string(one.param.name); });

}  // namespace
}  // namespace korvan::testing
