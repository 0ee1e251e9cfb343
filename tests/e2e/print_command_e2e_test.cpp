// korvan print as a script runs it: the same bytes as the menu for each kind
// of printer, its progress only where standard error is a terminal, and a
// SIGTERM that ends the job in order.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string QuotedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += "\"" + line + "\"\r\n";
  return bytes;
}

class PrintCommandEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lines long enough to be broken after the 80th byte, an empty one.
    std::string list;
    for (int n = 1; n <= 40; ++n)
      list += QuotedLines({"Label " + std::to_string(n), std::string(90, 'x'), "", "Oakdale, OH", "end"});
    WriteBytes(directory.path() / "SMITH.LPI", list);
    WriteBytes(directory.path() / "HOME.LP1", QuotedLines({"Cy Dale", "9 Oak St", "", "", ""}));
  }

  RunOptions Korvan(const std::string& lpt1, std::vector<std::string> arguments = {}) const {
    RunOptions options = testing::Korvan(directory.path(), {{"KORVAN_LPT1", lpt1}});
    // The long lines as a dot-matrix printer prints them, none cut.
    if (lpt1.starts_with("pdf")) options.environment["KORVAN_LABELS"] = "roll,layout=form";
    options.arguments = std::move(arguments);
    return options;
  }
  std::string Path(const std::string& name) const { return (directory.path() / name).string(); }
  // A PDF's bytes without its date, which differs from run to run.
  std::string Pdf(const std::string& name) const {
    static const std::regex kDate(R"(/CreationDate \(D:[0-9Z+'-]*\))");
    return std::regex_replace(ReadBytes(directory.path() / name), kDate, "/CreationDate (D:)");
  }

  TemporaryDirectory directory;
};

struct PrinterKind {
  const char* name;
  // KORVAN_LPT1 that prints into the file named; the file's bytes as compared.
  std::string (*setting)(const std::string& file);
  bool pdf;
};

void PrintTo(const PrinterKind& kind, std::ostream* out) { *out << kind.name; }

class EveryKind : public PrintCommandEndToEnd, public ::testing::WithParamInterface<PrinterKind> {};

// The list and three copies of a saved label, printed by the command and
// at the menu (choices 3 and 4), into files of their own.
TEST_P(EveryKind, PrintsTheBytesTheMenuPrints) {
  const PrinterKind& kind = GetParam();
  const std::string extension = kind.pdf ? ".pdf" : ".prn";
  const PipedRun list = RunPiped("", Korvan(kind.setting(Path("list-command" + extension)), {"print", "smith"}));
  EXPECT_EQ(list.exitStatus, 0) << list.errors;
  EXPECT_EQ(list.errors, "");
  const PipedRun copies =
      RunPiped("", Korvan(kind.setting(Path("copies-command" + extension)), {"print", "--label", "home", "--copies", "3"}));
  EXPECT_EQ(copies.exitStatus, 0) << copies.errors;
  const PipedRun menuList = RunPiped("3\rsmith\r 5\ry", Korvan(kind.setting(Path("list-menu" + extension))));
  EXPECT_EQ(menuList.exitStatus, 0) << menuList.errors;
  const PipedRun menuCopies = RunPiped("4\rhome\ry3\r 5\ry", Korvan(kind.setting(Path("copies-menu" + extension))));
  EXPECT_EQ(menuCopies.exitStatus, 0) << menuCopies.errors;
  if (kind.pdf) {
    EXPECT_EQ(Pdf("list-command.pdf"), Pdf("list-menu.pdf"));
    EXPECT_EQ(Pdf("copies-command.pdf"), Pdf("copies-menu.pdf"));
    EXPECT_NE(Pdf("list-command.pdf").find("%PDF-"), std::string::npos);
  } else {
    EXPECT_EQ(ReadBytes(Path("list-command.prn")), ReadBytes(Path("list-menu.prn")));
    EXPECT_EQ(ReadBytes(Path("copies-command.prn")), ReadBytes(Path("copies-menu.prn")));
    // Cy Dale, 9 Oak St, four line ends.
    EXPECT_EQ(ReadBytes(Path("copies-command.prn")).size(), 3u * (9 + 10 + 8));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, EveryKind,
    ::testing::Values(PrinterKind{"File", [](const std::string& file) { return file; }, false},
                      PrinterKind{"Command", [](const std::string& file) { return "|cat > '" + file + "'"; }, false},
                      PrinterKind{"PdfFile", [](const std::string& file) { return "pdf:" + file; }, true},
                      PrinterKind{"PdfCommand", [](const std::string& file) { return "pdf|cat > '" + file + "'"; }, true}),
    [](const auto& kind) { return std::string(kind.param.name); });

TEST_F(PrintCommandEndToEnd, ARefusedSettingPrintsNothing) {
  RunOptions options = Korvan(Path("out.prn"), {"print", "smith"});
  options.environment["KORVAN_LABELS"] = "5106";
  const PipedRun run = RunPiped("", options);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.errors.rfind("korvan: KORVAN_LABELS=5106: unknown label stock", 0), 0u) << run.errors;
  EXPECT_FALSE(fs::exists(Path("out.prn")));
}

// Standard error a terminal: the progress is shown there, and ends with a
// line end; piped, as above, nothing is.
TEST_F(PrintCommandEndToEnd, ShowsItsProgressWhereStandardErrorIsATerminal) {
  PtyTerminal terminal(Korvan(Path("out.prn"), {"print", "smith"}));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  // (With its rate after it, once a millisecond has passed.)
  EXPECT_NE(terminal.Output().find("\rkorvan: print: 40 of 40 labels [####################]"), std::string::npos)
      << terminal.Output();
  EXPECT_TRUE(terminal.Output().ends_with("\r\n")) << ::testing::PrintToString(terminal.Output());
  PtyTerminal quiet(Korvan(Path("quiet.prn"), {"print", "smith", "--quiet"}));
  EXPECT_EQ(quiet.WaitForExit(), 0);
  EXPECT_EQ(quiet.Output(), "");
}

// A printer that cannot be opened, with standard error a terminal, where
// the progress is shown: the print stops at its first label, told in the
// menu's words with the printer named, and ends with status 1.
class PrinterNotThere : public PrintCommandEndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrinterNotThere, StopsAtTheFirstLabelAndNamesThePrinter) {
  const std::string setting = GetParam();
  // Lines of under 80 bytes, which go from the list straight into the
  // printer's room, as most lists' do.
  WriteBytes(directory.path() / "PLAIN.LPI", QuotedLines({"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""}) +
                                                QuotedLines({"Bo Ek", "PO Box 7", "", "", ""}));
  RunOptions options = Korvan(setting, {"print", "plain"});
  if (setting.empty()) {
    if (fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer device";
    options.environment.erase("KORVAN_LPT1");
  }
  PtyTerminal terminal(options);
  EXPECT_EQ(terminal.WaitForExit(), 1) << terminal.Output();
  const std::string shown = terminal.Output();
  // (With its rate after it, once a millisecond has passed.)
  EXPECT_NE(shown.find("\rkorvan: print: 0 of 2 labels [....................]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\nkorvan: print: printing the list PLAIN stopped at label 1 of 2: Device unavailable ("),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\r\nkorvan: print: the printer was "), std::string::npos) << shown;
  EXPECT_NE(shown.find("chooses it: a printer device, a file, |command, pdf:FILE or pdf|command (see korvan(1))\r\n"),
            std::string::npos)
      << shown;
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterNotThere, ::testing::Values("", "/no/such/dir/x.prn", "pdf:/no/such/x.pdf"),
                         [](const auto& param) {
                           return std::string(param.index == 0 ? "Unset" : param.index == 1 ? "File" : "PdfFile");
                         });

// --from a pipe or a FIFO that brings nothing yet: a request to end ends
// the print at once with 128 + the signal, as it ends the import, whether
// or not the input comes or ends after it; nothing is printed.
struct WaitCase {
  const char* name;
  bool fifo;  // a FIFO that no writer has opened; else a pipe kept open
  int signal;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class WaitingForInput : public PrintCommandEndToEnd, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitingForInput, EndsAtOnceOnARequestToEnd) {
  const WaitCase& c = GetParam();
  const std::string fifo = Path("addresses");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options = Korvan(Path("out.prn"), {"print", "--from", c.fifo ? fifo : "-", "--quiet"});
  if (!c.fifo) {
    options.pipedInput = "";
    options.keepInputOpen = true;
  }
  PtyTerminal terminal(options);
  // Waiting, its handlers on: it sleeps nowhere before it waits for input.
  ASSERT_TRUE(terminal.WaitUntil([&] { return ReadProcessFacts(terminal.Pid()).state == 'S'; }));
  terminal.Signal(c.signal);
  EXPECT_EQ(terminal.WaitForExit(3s), 128 + c.signal) << terminal.Output();
  EXPECT_FALSE(fs::exists(Path("out.prn")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, WaitingForInput,
                         ::testing::Values(WaitCase{"PipeTerminate", false, SIGTERM},
                                           WaitCase{"PipeInterrupt", false, SIGINT},
                                           WaitCase{"FifoHangUp", true, SIGHUP},
                                           WaitCase{"FifoTerminate", true, SIGTERM}),
                         [](const auto& one) { return std::string(one.param.name); });

// A file cut short under the reader: the printer command truncates it to
// 1,000 bytes as the first of the job reaches it, long before the print
// can have read it all (the command's pipe full, the print waits). The
// print is refused with status 2, not taken as whole where the file ended.
TEST_F(PrintCommandEndToEnd, AFileCutShortWhileItIsReadIsRefused) {
  std::string rows;
  for (int n = 0; rows.size() < 2'000'000; ++n) rows += "Name " + std::to_string(n) + ",Street " + std::to_string(n) + "\n";
  WriteBytes(directory.path() / "big.csv", rows);
  const std::string command = "|head -c 1 > /dev/null; truncate -s 1000 '" + Path("big.csv") + "'; cat > '" + Path("out.prn") + "'";
  const PipedRun run = RunPiped("", Korvan(command, {"print", "--from", Path("big.csv")}));
  EXPECT_EQ(run.exitStatus, 2) << run.errors;
  EXPECT_EQ(run.errors.rfind("korvan: print: " + Path("big.csv") + " was cut short while it was read: it holds 1000 bytes now, and ", 0),
            0u)
      << run.errors;
  EXPECT_EQ(fs::file_size(Path("big.csv")), 1000u);
}

// The program a job-control shell runs in the foreground; 0 until it has one.
pid_t ForegroundChild(pid_t shell) {
  const std::string children = ReadBytes("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  return children.empty() ? 0 : static_cast<pid_t>(std::stol(children));
}

// A job-control shell that runs the print; once it is stopped, says so,
// waits for a line and continues it in the foreground, the shell's status
// the print's.
const std::string kStopThenGoOn =
    "set -m\n"
    "\"$0\" \"$@\"\n"
    "printf 'stopped\\n'\n"
    "read answer < /dev/tty\n"
    "fg\n";

struct StopCase {
  const char* name;
  std::string (*setting)(const std::string& directory);
  std::vector<std::string> arguments;
  const char* printed;  // the file the printer makes
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopAndContinue : public PrintCommandEndToEnd, public ::testing::WithParamInterface<StopCase> {};

// Ctrl+Z, the terminal's stop key as the shell delivers it: the print stops
// at once where it waits (for input, for a printer command to end), the
// terminal the shell's; a printer command, in a session of its own, goes
// on meanwhile. After fg the print goes on to its end.
TEST_P(StopAndContinue, StopsAtOnceAndGoesOnWhenContinued) {
  const StopCase& c = GetParam();
  RunOptions options = Korvan(c.setting(directory.path().string()), c.arguments);
  options.shellScript = kStopThenGoOn;
  const bool fromInput = c.arguments[1] == "--from";
  if (fromInput) {
    options.pipedInput = "";
    options.keepInputOpen = true;
  }
  PtyTerminal terminal(options);
  pid_t print = 0;
  ASSERT_TRUE(terminal.WaitUntil([&] {
    print = ForegroundChild(terminal.Pid());
    return print != 0 && ReadProcessFacts(print).state == 'S';
  }));
  const bool command = c.setting(directory.path().string()).starts_with("|");
  if (command) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return fs::exists(Path("command.pid")) && !ReadBytes(Path("command.pid")).empty(); }));
  }

  terminal.SignalForeground(SIGTSTP);
  ASSERT_TRUE(terminal.WaitForText(1, 1, "stopped")) << terminal.ScreenText();
  EXPECT_EQ(ReadProcessFacts(print).state, 'T');
  if (command) {
    const pid_t sleeper = std::stoi(ReadBytes(Path("command.pid")));
    EXPECT_NE(ReadProcessFacts(sleeper).state, 'T') << "the command stopped with the print";
    EXPECT_EQ(kill(sleeper, 0), 0);
  }
  // The shell reads the line: the terminal is its own.
  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitUntil([&] { return ReadProcessFacts(print).state != 'T'; }));
  if (fromInput) {
    terminal.SendInput("Ann Lee,4 Elm Road\n");
    terminal.CloseInput();
  }
  if (command) WriteBytes(Path("release"), "");
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Output();
  EXPECT_TRUE(fs::exists(Path(c.printed)) && fs::file_size(Path(c.printed)) > 0) << c.printed;
}

INSTANTIATE_TEST_SUITE_P(
    Printers, StopAndContinue,
    ::testing::Values(
        StopCase{"FileWhileItWaitsForInput", [](const std::string& d) { return d + "/out.prn"; },
                 {"print", "--from", "-", "--quiet"}, "out.prn"},
        StopCase{"PdfWhileItWaitsForInput", [](const std::string& d) { return "pdf:" + d + "/out.pdf"; },
                 {"print", "--from", "-", "--quiet"}, "out.pdf"},
        StopCase{"CommandWhileItWaitsForTheCommand",
                 [](const std::string& d) {
                   return "|cat > '" + d + "/out.prn'; echo $$ > '" + d + "/command.pid'; while [ ! -e '" + d +
                          "/release' ]; do sleep 0.05; done";
                 },
                 {"print", "--label", "home", "--quiet"}, "out.prn"}),
    [](const auto& one) { return std::string(one.param.name); });

// A command that takes nothing: the print waits for it until SIGTERM (or
// SIGINT, Ctrl+C in a shell: no break here), which stops the command's
// process group and ends the print with 128 + the signal.
class EndingSignal : public PrintCommandEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, InTheMiddleEndsTheJobInOrder) {
  std::string big;
  for (int n = 0; n < 5000; ++n) big += QuotedLines({"Label " + std::to_string(n), "4 Elm Road", "", "", ""});
  WriteBytes(directory.path() / "BIG.LPI", big);
  const std::string pidFile = Path("command.pid");
  PtyTerminal terminal(Korvan("|echo $$ > '" + pidFile + "'; exec sleep 60", {"print", "big", "--quiet"}));
  ASSERT_TRUE(terminal.WaitUntil([&] { return fs::exists(pidFile) && !ReadBytes(pidFile).empty(); }));
  const pid_t command = std::stoi(ReadBytes(pidFile));
  // In the middle: the command started, the print waiting for it to read,
  // asleep in its wait, the only one once the command has begun.
  ASSERT_TRUE(terminal.WaitUntil([&] { return ReadProcessFacts(terminal.Pid()).state == 'S'; }));
  terminal.Signal(GetParam());
  EXPECT_EQ(terminal.WaitForExit(3s), 128 + GetParam());
  // The command is gone with the job.
  EXPECT_TRUE(terminal.WaitUntil([&] { return kill(command, 0) != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
}  // namespace korvan::testing
