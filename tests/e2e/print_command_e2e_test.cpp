// korvan print as a script runs it: the same bytes as the menu for each kind
// of printer, its progress only where standard error is a terminal, and a
// SIGTERM that ends the job in order.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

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
  std::this_thread::sleep_for(100ms);
  terminal.Signal(GetParam());
  EXPECT_EQ(terminal.WaitForExit(3s), 128 + GetParam());
  // The command is gone with the job.
  EXPECT_TRUE(terminal.WaitUntil([&] { return kill(command, 0) != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
}  // namespace korvan::testing
