#include "host/terminal/redirected_keys.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/end_report.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

// Events as words, so a failure reads "char 130, Enter, end".
std::string Describe(const KeyEvent& event) {
  if (event.kind == KeyEvent::Kind::kEndOfInput) return "end";
  if (event.key.name == KeyName::kBreak) return "Break";
  if (!event.key.IsCharacter()) return "named key " + std::to_string(static_cast<int>(event.key.name));
  if (event.key.code == 13) return "Enter";
  return "char " + std::to_string(event.key.code);
}

// The next read as words; a request to end the program, which the read
// throws, as "program end" and the exit status.
std::string NextRead(KeySource& keys) {
  try {
    return Describe(keys.NextKey());
  } catch (const ProgramEnd& end) {
    return "program end " + std::to_string(end.exitStatus);
  }
}

std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> out;
  for (unsigned char c : text) out.push_back("char " + std::to_string(c));
  return out;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A pipe whose read end the keys are read from.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriteEnd() {
    close(fds[1]);
    fds[1] = -1;
  }
};

// A temporary file holding `bytes`, open for reading.
struct InputFile {
  int fd = -1;
  explicit InputFile(const std::string& bytes) {
    char name[] = "/tmp/korvan-keys-XXXXXX";
    fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    unlink(name);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
  }
  ~InputFile() { close(fd); }
};

std::vector<std::string> ReadAll(KeySource& keys) {
  std::vector<std::string> out;
  for (;;) {
    const KeyEvent event = keys.NextKey();
    out.push_back(Describe(event));
    if (event.kind != KeyEvent::Kind::kKey) return out;
  }
}

struct InputCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> events;  // up to and with the end
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class RedirectedInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(RedirectedInputTest, FromAFile) {
  InputFile file(GetParam().bytes);
  RedirectedKeys keys(file.fd);
  EXPECT_EQ(ReadAll(keys), GetParam().events);
}

TEST_P(RedirectedInputTest, FromAPipe) {
  Pipe input;
  input.Write(GetParam().bytes);
  input.CloseWriteEnd();
  RedirectedKeys keys(input.fds[0]);
  EXPECT_EQ(ReadAll(keys), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Bytes, RedirectedInputTest, ::testing::Values(
    InputCase{"empty", "", {"end"}},
    InputCase{"CR", "a\rb", {"char 97", "Enter", "char 98", "end"}},
    InputCase{"LF", "a\nb", {"char 97", "Enter", "char 98", "end"}},
    InputCase{"CR LF", "a\r\nb\r\n", {"char 97", "Enter", "char 98", "Enter", "end"}},
    InputCase{"CR CR, LF CR, CR LF LF", "\r\r|\n\r|\r\n\n",
              {"Enter", "Enter", "char 124", "Enter", "Enter", "char 124", "Enter", "Enter", "end"}},
    // Only a CR takes the LF after it: an LF ends its own line.
    InputCase{"LF LF, CR LF CR LF", "\n\n|\r\n\r\n", {"Enter", "Enter", "char 124", "Enter", "Enter", "end"}},
    InputCase{"UTF-8", "\xc3\xa9\xe2\x96\x88", {"char 130", "char 219", "end"}},
    InputCase{"no code page 437 code", "a\xe2\x82\xac" "b", {"char 97", "char 98", "end"}},
    InputCase{"not UTF-8", "\xe9t\xe9", {"char 233", "char 116", "char 233", "end"}},
    InputCase{"broken UTF-8", "\xc3(\xed\xa0\x80", {"char 195", "char 40", "char 237", "char 160", "char 128", "end"}},
    InputCase{"cut by the end", "x\xe2\x96", {"char 120", "char 226", "char 150", "end"}},
    InputCase{"no escape decoding", "\x1b[A\x7f\x03", Concat({Chars("\x1b[A\x7f\x03"), {"end"}})}));

TEST(RedirectedKeysTest, EndOfInputEveryTimeAfter) {
  InputFile file("q");
  RedirectedKeys keys(file.fd);
  EXPECT_EQ(Describe(keys.NextKey()), "char 113");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Describe(keys.NextKey()), "end");
  EXPECT_TRUE(keys.KeyWaiting());  // the next read does not wait
}

TEST(RedirectedKeysTest, CharactersAndLineEndsSplitAcrossReads) {
  Pipe input;
  RedirectedKeys keys(input.fds[0]);
  input.Write("a\xc3");
  EXPECT_EQ(Describe(keys.NextKey()), "char 97");
  EXPECT_FALSE(keys.KeyWaiting());  // half a character is no key yet
  input.Write("\xa9\r");
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(Describe(keys.NextKey()), "char 130");
  EXPECT_EQ(Describe(keys.NextKey()), "Enter");
  EXPECT_FALSE(keys.KeyWaiting());
  input.Write("\nz");  // the LF of the CR LF above
  EXPECT_EQ(Describe(keys.NextKey()), "char 122");
  input.CloseWriteEnd();
  EXPECT_EQ(Describe(keys.NextKey()), "end");
}

TEST(RedirectedKeysTest, KeyWaitingTellsWhetherAReadWouldWait) {
  Pipe input;
  RedirectedKeys keys(input.fds[0]);
  EXPECT_FALSE(keys.KeyWaiting());
  input.Write("\xe2\x82\xac");  // a character with no code gives no key
  EXPECT_FALSE(keys.KeyWaiting());
  input.Write("k");
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(Describe(keys.NextKey()), "char 107");
  EXPECT_FALSE(keys.KeyWaiting());
  input.CloseWriteEnd();
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(Describe(keys.NextKey()), "end");
}

TEST(RedirectedKeysTest, DiscardDropsWhatIsBufferedAndReadableNow) {
  Pipe input;
  RedirectedKeys keys(input.fds[0]);
  input.Write("abc");
  EXPECT_EQ(Describe(keys.NextKey()), "char 97");
  ASSERT_TRUE(keys.KeyWaiting());  // 'b' taken ahead
  input.Write("def");
  keys.DiscardTypeAhead();
  EXPECT_FALSE(keys.KeyWaiting());
  input.Write("g");
  EXPECT_EQ(Describe(keys.NextKey()), "char 103");
}

TEST(RedirectedKeysTest, DiscardDropsTheRestOfAFile) {
  InputFile file(std::string(200'000, 'x') + "\r");
  RedirectedKeys keys(file.fd);
  EXPECT_EQ(Describe(keys.NextKey()), "char 120");
  keys.DiscardTypeAhead();
  EXPECT_EQ(Describe(keys.NextKey()), "end");
}

TEST(RedirectedKeysTest, LongInputAcrossReadBoundaries) {
  // Five bytes a line, so the reads' ends fall inside é and between CR and
  // LF at every offset.
  std::string line = "a\xc3\xa9\r\n";
  std::string text;
  const int lines = 400'000;
  text.reserve(line.size() * lines);
  for (int i = 0; i < lines; ++i) text += line;
  InputFile file(text);
  RedirectedKeys keys(file.fd);
  int wrong = 0;
  for (int i = 0; i < lines; ++i) {
    wrong += keys.NextKey().key != Key::Character('a');
    wrong += keys.NextKey().key != Key::Character(130);
    wrong += keys.NextKey().key != Key::Character(13);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Describe(keys.NextKey()), "end");
}

// How often thread `thread` of this process has given up the processor to
// wait, as the kernel counts it.
long WaitsOf(pid_t thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// Waits until thread `thread` of this process is blocked in poll(), as the
// kernel tells it, having waited more than `waitsBefore` times: a signal
// sent then arrives while the read waits, never before the read has begun.
// Gives the count of its waits then. A read that never waits so ends the
// test's child as a failure within five seconds.
long WaitUntilBlockedInPoll(pid_t thread, long waitsBefore = -1) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
  for (int tries = 0;; ++tries) {
    if (tries == 5000) std::_Exit(2);
    std::ifstream file(path);
    long number = -1;
    file >> number;
#ifdef SYS_poll
    const bool inPoll = number == SYS_poll || number == SYS_ppoll;
#else
    const bool inPoll = number == SYS_ppoll;
#endif
    const long waits = WaitsOf(thread);
    if (inPoll && waits > waitsBefore) return waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Signals arrive while the read waits on an empty pipe. Each runs in a
// child process: the handlers and what they recorded stay there.
void ExpectWhileWaiting(int signal, const std::string& expected) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        Pipe input;
        RedirectedKeys keys(input.fds[0]);
        std::thread([signal, reader = getpid()] {
          WaitUntilBlockedInPoll(reader);
          kill(getpid(), signal);
        }).detach();
        std::_Exit(NextRead(keys) == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RedirectedKeysTest, InterruptWhileWaitingIsBreak) { ExpectWhileWaiting(SIGINT, "Break"); }

TEST(RedirectedKeysTest, TerminationWhileWaitingEndsTheWait) {
  ExpectWhileWaiting(SIGTERM, "program end " + std::to_string(128 + SIGTERM));
}

TEST(RedirectedKeysTest, OtherSignalsAreServicedAndTheWaitGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        Pipe input;
        bool resized = false;
        RedirectedKeys keys(input.fds[0], [&resized] { resized = resized || TakeResize(); });
        std::thread([&input, reader = getpid()] {
          const long waits = WaitUntilBlockedInPoll(reader);
          kill(getpid(), SIGWINCH);
          // Woken by the signal, the read waits again.
          WaitUntilBlockedInPoll(reader, waits);
          input.Write("k");
        }).detach();
        const bool ok = Describe(keys.NextKey()) == "char 107" && resized;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The screen is a terminal too small for the picture: keys that are there
// wait, and the resize that makes room is served while they do.
TEST(RedirectedKeysTest, KeysWaitWhileTheScreenRefusesThemAndItsResizeIsServed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        InputFile file("ab");
        bool fits = false;
        RedirectedKeys keys(
            file.fd, [&fits] { fits = fits || TakeResize(); }, [&fits] { return fits; });
        bool ok = !keys.KeyWaiting();
        std::thread([reader = getpid()] {
          WaitUntilBlockedInPoll(reader);
          kill(getpid(), SIGWINCH);
        }).detach();
        ok = ok && Describe(keys.NextKey()) == "char 97" && fits && keys.KeyWaiting();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RedirectedKeysTest, SignalsComeBeforeBufferedKeys) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        InputFile file("abc");
        RedirectedKeys keys(file.fd);
        bool ok = Describe(keys.NextKey()) == "char 97";
        kill(getpid(), SIGINT);
        ok = ok && Describe(keys.NextKey()) == "Break" && Describe(keys.NextKey()) == "char 98";
        kill(getpid(), SIGHUP);
        // A request to end is no key waiting; the read throws it.
        ok = ok && !keys.KeyWaiting() && NextRead(keys) == "program end " + std::to_string(128 + SIGHUP);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvan
