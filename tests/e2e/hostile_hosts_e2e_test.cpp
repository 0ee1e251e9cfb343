// Hosts that work against the program, each met by the built binary in a
// pseudo-terminal: a file-size limit, things that are no files in a label
// file's place, a closed standard input, a second run writing the same list,
// signals of every kind, a file too large to read before the end, keys from
// a pipe while the screen is a terminal, and a slow link. For each, what must
// hold: the exit status, the terminal's modes as they were, the alternate
// screen left, the cursor shown, and the files byte for byte.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/terminal_modes.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

// The status after a report of an error no route handles.
constexpr int kStatusAfterReport = 1;

constexpr const char kNotice[] = "Korvan needs a terminal of at least 80 x 24; please enlarge this one.";

// One thing done to the run, in order.
struct Step {
  enum class Kind { kMenu, kType, kInput, kWaitAt, kShows, kSignal, kStop, kResize, kPause, kKeysUntilEnd } kind;
  std::string text;
  int row = 0;     // kWaitAt; kResize: rows
  int column = 0;  // kWaitAt; kResize: columns
  int signal = 0;  // kSignal, kStop
};

// Waits until the menu stands ready for a selection.
Step Menu() { return {Step::Kind::kMenu, {}}; }
// Bytes as the terminal's keyboard sends them.
Step Type(std::string bytes) { return {Step::Kind::kType, std::move(bytes)}; }
// Bytes written to the standard input pipe.
Step Input(std::string bytes) { return {Step::Kind::kInput, std::move(bytes)}; }
Step WaitAt(int row, int column, std::string text) { return {Step::Kind::kWaitAt, std::move(text), row, column}; }
// Waits until the text stands anywhere on the screen.
Step Shows(std::string text) { return {Step::Kind::kShows, std::move(text)}; }
Step Send(int signal) { return {Step::Kind::kSignal, {}, 0, 0, signal}; }
// The stop key of a job-control shell: the signal to the foreground group.
Step Stop() { return {Step::Kind::kStop, {}, 0, 0, SIGTSTP}; }
Step ResizeTo(int rows, int columns) { return {Step::Kind::kResize, {}, rows, columns}; }
Step Pause(int milliseconds) { return {Step::Kind::kPause, {}, 0, milliseconds}; }
// The answer to "Hit any key": keys typed before the wait began are dropped,
// so one is typed every half second until the program has ended.
Step KeysUntilEnd() { return {Step::Kind::kKeysUntilEnd, {}}; }

// A file of the run's directory as it must be at the end.
struct FileWant {
  std::string name;
  fs::file_type type = fs::file_type::regular;
  std::optional<std::string> bytes = std::nullopt;  // for a regular file; nothing: not looked at
};

struct HostileHost {
  std::string name;
  std::function<void(const fs::path&)> prepare;  // the directory before the run
  std::vector<Step> steps;
  int status;
  std::vector<FileWant> files = {};
  std::function<void(RunOptions&)> options = {};  // limits, environment, input
  // Another run of the program has the mailing list SMITH open for writing,
  // one line typed, while this one runs; it finishes its label afterwards.
  bool secondWriter = false;
  // Under AddressSanitizer, whose own handler reports the crash and exits.
  bool sanitizerReportsIt = false;
};

void PrintTo(const HostileHost& host, std::ostream* out) { *out << host.name; }

// ---- The cases ----------------------------------------------------------------

std::string Quoted(const std::string& line) { return "\"" + line + "\"\r\n"; }

// A mailing list SMITH with two lines typed and a third under way.
std::vector<Step> TypingAList() {
  return {Menu(), Type("2\rsmith\r"), WaitAt(10, 1, "#1 "), Type("Ann Lee\r4 Elm Road\rOak"), WaitAt(12, 1, "#3 Oak")};
}
const std::string kTwoLines = Quoted("Ann Lee") + Quoted("4 Elm Road");

// The report of an error no route handles, and the key that ends it.
std::vector<Step> ReportThenKey(const std::string& message) {
  return {Shows(message + " in line"), Shows("Hit any key to return to system"), KeysUntilEnd()};
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::function<void(RunOptions&)> Limit(int resource, unsigned long long value) {
  return [=](RunOptions& options) { options.limits.emplace_back(resource, value); };
}

HostileHost EndingSignal(const std::string& name, int signal) {
  return {name, {}, Then(TypingAList(), {Send(signal)}), 128 + signal, {{"SMITH.LPI", fs::file_type::regular, kTwoLines}}};
}

HostileHost Crash(const std::string& name, int signal, bool sanitizerReportsIt) {
  HostileHost host = EndingSignal(name, signal);
  // No core file left in the run's directory; the default action is taken all the same.
  host.options = Limit(RLIMIT_CORE, 0);
  host.sanitizerReportsIt = sanitizerReportsIt;
  return host;
}

// Copies of the label "Ann Lee" and four empty lines, as the printer gets them.
std::string Copies(int count) {
  std::string copy = "Ann Lee\r\n\r\n\r\n\r\n\r\n\r\n";
  std::string all;
  for (int i = 0; i < count; ++i) all += copy;
  return all;
}

void MakeFifo(const fs::path& where) { ASSERT_EQ(mkfifo(where.c_str(), 0600), 0); }

std::vector<HostileHost> Cases() {
  const std::string saveLabel = "1\rAnn Lee\r\r\r\r\rYYhome\r";
  std::vector<HostileHost> cases = {
      // `ulimit -f`: a write past it takes what fits, then fails; no SIGXFSZ.
      {"FileSizeLimitWhileAListIsTyped", {},
       Then({Menu(), Type("2\rsmith\r"), WaitAt(10, 1, "#1 "), Type("Ann Lee\r4 Elm Road\rOakdale, OH\r")},
            ReportThenKey("Disk full")),
       kStatusAfterReport, {{"SMITH.LPI", fs::file_type::regular, kTwoLines}}, Limit(RLIMIT_FSIZE, 32)},
      {"FileSizeLimitWhileALabelIsSaved", {}, Then({Menu(), Type(saveLabel)}, ReportThenKey("Disk full")),
       kStatusAfterReport, {{"HOME.LP1", fs::file_type::regular, Quoted("Ann Lee")}}, Limit(RLIMIT_FSIZE, 13)},
      {"FileSizeLimitOnAPrinterFile", {},
       Then({Menu(), Type("1\rAnn Lee\r\r\r\r\rYN100\r ")}, ReportThenKey("Out of paper")), kStatusAfterReport,
       {{"printer.out", fs::file_type::regular, Copies(100).substr(0, 1000)}},
       [](RunOptions& options) {
         options.limits.emplace_back(RLIMIT_FSIZE, 1000);
         options.environment["KORVAN_LPT1"] = "printer.out";
       }},
      // Things that are no files: refused at once, left as they are.
      // A list of its own makes the listing show (which leaves out what is no file) and the name asked.
      {"FifoAsAListToPrint",
       [](const fs::path& dir) {
         WriteBytes(dir / "OTHER.LPI", "");
         MakeFifo(dir / "SMITH.LPI");
       },
       {Menu(), Type("3\r"), WaitAt(22, 1, "Enter filename but not the `.LPI' "), Type("smith\r"), Menu(),
        Type("5\ry")},
       1, {{"SMITH.LPI", fs::file_type::fifo}}},
      {"FifoAsAListToWrite", [](const fs::path& dir) { MakeFifo(dir / "SMITH.LPI"); },
       Then({Menu(), Type("2\rsmith\r")}, ReportThenKey("Path/File access error")), kStatusAfterReport,
       {{"SMITH.LPI", fs::file_type::fifo}}},
      {"DevZeroAsAListToPrint",
       [](const fs::path& dir) {
         WriteBytes(dir / "OTHER.LPI", "");
         fs::create_symlink("/dev/zero", dir / "SMITH.LPI");
       },
       {Menu(), Type("3\r"), WaitAt(22, 1, "Enter filename but not the `.LPI' "), Type("smith\r"), Menu(),
        Type("5\ry")},
       1, {{"SMITH.LPI", fs::file_type::symlink}}},
      {"DevZeroAsALabelToSave", [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "HOME.LP1"); },
       Then({Menu(), Type(saveLabel)}, ReportThenKey("Path/File access error")), kStatusAfterReport,
       {{"HOME.LP1", fs::file_type::symlink}}},
      // `korvan <&-`: an input at its end, so the menu's entry meets 62.
      {"ClosedStandardInput", {}, {Shows("Input past end of file in line")}, kStatusAfterReport, {},
       [](RunOptions& options) { options.closeInput = true; }},
      // A second run may not empty the list the first is writing.
      {"SecondWriterOfAList", {}, Then({Menu(), Type("2\rsmith\r")}, ReportThenKey("Permission denied")),
       kStatusAfterReport, {{"SMITH.LPI", fs::file_type::regular, kTwoLines}}, {}, true},
      EndingSignal("Quit", SIGQUIT),
      EndingSignal("User1", SIGUSR1),
      EndingSignal("Alarm", SIGALRM),
      EndingSignal("CpuTimeLimit", SIGXCPU),
      EndingSignal("RealTime", SIGRTMIN + 2),
      Crash("SegmentationFault", SIGSEGV, true),
      Crash("BusError", SIGBUS, true),
      Crash("Abort", SIGABRT, false),
      Crash("IllegalInstruction", SIGILL, false),
      {"HangUpDuringTheKeyWaitAtTheEnd", {},
       {Menu(), Type("4\r"), Shows("File not found in line"), Shows("Hit any key to return to system"), Pause(400),
        Send(SIGHUP)},
       128 + SIGHUP, {}},
      // Far more than can be read before the end: the end comes first.
      {"TerminatedWhileAHugeListIsRead",
       [](const fs::path& dir) {
         WriteBytes(dir / "BIG.LPI", "");
         // A terabyte of NUL bytes, none stored; smaller where the file
         // system's files cannot be that large.
         std::error_code refused;
         for (const unsigned shift : {40u, 36u, 32u}) {
           fs::resize_file(dir / "BIG.LPI", 1ull << shift, refused);
           if (!refused) return;
         }
         FAIL() << "no large sparse file: " << refused.message();
       },
       {Menu(), Type("3\r"), WaitAt(22, 1, "Enter filename but not the `.LPI' "), Type("big\r"),
        WaitAt(22, 20, " Press any key when the printer is ready. "), Type(" "), Pause(500), Send(SIGTERM)},
       128 + SIGTERM, {{"BIG.LPI"}},
       [](RunOptions& options) { options.environment["KORVAN_LPT1"] = "printer.out"; }},
      // Keys from a pipe, the picture on a terminal: its size is served.
      {"PipedKeysAndAResizedTerminal", {},
       {Menu(), ResizeTo(20, 60), WaitAt(1, 1, std::string(kNotice).substr(0, 60)), Input("5\r"), Pause(300),
        ResizeTo(25, 80), WaitAt(18, 32, "Are you sure? Y/N"), Input("y")},
       0, {},
       [](RunOptions& options) {
         options.pipedInput = "";
         options.keepInputOpen = true;
       }},
      // ... and so is a stop from a job-control shell.
      {"PipedKeysAndAStop", {},
       {Menu(), Stop(), WaitAt(1, 1, "stopped"), Type("\r"), Menu(), Input("5\ry")}, 0, {},
       [](RunOptions& options) {
         options.pipedInput = "";
         options.keepInputOpen = true;
         options.shellScript =
             "set -m\n"
             "\"$0\"\n"
             "printf '\\033[H\\033[2Jstopped\\n'\n"
             "read answer </dev/tty\n"
             "fg\n";
       }},
      // A slow link parts a character and an escape sequence.
      {"SlowLinkPartsACharacter", {},
       {Menu(), Type("2\rsmith\r"), WaitAt(10, 1, "#1 "), Type("c\xc3"), Pause(300), Type("\xa9" "d\r"),
        WaitAt(11, 1, "#2 "), Send(SIGTERM)},
       128 + SIGTERM, {{"SMITH.LPI", fs::file_type::regular, Quoted("c\x82" "d")}}},
      {"SlowLinkPartsAKeyWithinEscDelay", {},
       {Menu(), Type("2\rsmith\r"), WaitAt(10, 1, "#1 "), Type("ab\x1b["), Pause(300), Type("D"), Type("X\r"),
        WaitAt(11, 1, "#2 "), Send(SIGTERM)},
       128 + SIGTERM, {{"SMITH.LPI", fs::file_type::regular, Quoted("aX")}},
       [](RunOptions& options) { options.environment["ESCDELAY"] = "2000"; }},
  };
  return cases;
}

// ---- The run --------------------------------------------------------------------



bool ScreenShows(const PtyTerminal& terminal, const std::string& text) {
  return terminal.ScreenText().find(text) != std::string::npos;
}

void Take(PtyTerminal& terminal, const Step& step) {
  switch (step.kind) {
    case Step::Kind::kMenu:
      ASSERT_TRUE(terminal.WaitForText(22, 20, "Enter Selection --> ", kMenuTimeout)) << terminal.ScreenText();
      terminal.Settle();
      break;
    case Step::Kind::kType: terminal.Send(step.text); break;
    case Step::Kind::kInput: terminal.SendInput(step.text); break;
    case Step::Kind::kWaitAt:
      ASSERT_TRUE(terminal.WaitForText(step.row, step.column, step.text)) << terminal.ScreenText();
      break;
    case Step::Kind::kShows:
      ASSERT_TRUE(terminal.WaitUntil([&] { return ScreenShows(terminal, step.text); })) << terminal.ScreenText();
      break;
    case Step::Kind::kSignal: terminal.Signal(step.signal); break;
    case Step::Kind::kStop: terminal.SignalForeground(step.signal); break;
    case Step::Kind::kResize: terminal.Resize(step.row, step.column); break;
    case Step::Kind::kPause: terminal.WaitUntil([] { return false; }, std::chrono::milliseconds(step.column)); break;
    case Step::Kind::kKeysUntilEnd:
      for (int tries = 0; tries < 20 && !terminal.HasExited(); ++tries) {
        terminal.Send("x");
        terminal.WaitUntil([&] { return terminal.HasExited(); }, 500ms);
      }
      break;
  }
}

class HostileHosts : public ::testing::TestWithParam<HostileHost> {};

TEST_P(HostileHosts, EndAsTheyMustAndGiveEverythingBack) {
  const HostileHost& host = GetParam();
  TemporaryDirectory directory;
  if (host.prepare) host.prepare(directory.path());
  if (HasFatalFailure()) return;

  std::optional<PtyTerminal> firstRun;
  if (host.secondWriter) {
    firstRun.emplace(Korvan(directory.path()));
    for (const Step& step : TypingAList()) {
      Take(*firstRun, step);
      if (HasFatalFailure()) return;
    }
    firstRun->Send("\x15");  // Esc as Ctrl+U: the third line is typed anew later
  }

  RunOptions options = Korvan(directory.path());
  if (host.options) host.options(options);
  PtyTerminal terminal(options);
  for (const Step& step : host.steps) {
    Take(terminal, step);
    if (HasFatalFailure()) return;
  }
  const std::optional<int> status = terminal.WaitForExit();
#if defined(__SANITIZE_ADDRESS__)
  if (host.sanitizerReportsIt) {
    EXPECT_NE(status, 0);
  } else {
    EXPECT_EQ(status, host.status);
  }
#else
  EXPECT_EQ(status, host.status);
#endif

  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_TRUE(terminal.CursorVisible());
  const std::string& sent = terminal.Output();
  EXPECT_NE(sent.find(kAlternateScreenOn), std::string::npos) << "the run never took the terminal";
  EXPECT_TRUE(UndoneAtEnd(sent, kAlternateScreenOn, kAlternateScreenOff)) << "the alternate screen not left";
  EXPECT_TRUE(UndoneAtEnd(sent, kKeypadOn, kKeypadOff));
  EXPECT_TRUE(UndoneAtEnd(sent, kCursorColourSet, kCursorColourReset)) << "the cursor's colour not given back";

  for (const FileWant& want : host.files) {
    const fs::path file = directory.path() / want.name;
    EXPECT_EQ(fs::symlink_status(file).type(), want.type) << want.name;
    if (want.bytes) {
      EXPECT_EQ(ReadBytes(file), *want.bytes) << want.name;
    }
  }

  if (firstRun) {
    // The first run goes on as if nothing had happened, and its list is whole.
    firstRun->Send("Oakdale, OH\r\r\rend\r");
    Take(*firstRun, Menu());
    firstRun->Send("5\ry");
    EXPECT_EQ(firstRun->WaitForExit(), 0);
    EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"),
              kTwoLines + Quoted("Oakdale, OH") + Quoted("") + Quoted(""));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileHosts, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileHost>& one) { return one.param.name; });

}  // namespace
}  // namespace korvan::testing
