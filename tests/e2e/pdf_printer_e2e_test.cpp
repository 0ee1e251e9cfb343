// The PDF label printer in the built program, in a pseudo-terminal, read
// back through poppler-utils: each print one PDF (the copies of a label, a
// whole list on a sheet), numbered names that never replace a file, a job
// of a command whole when the menu comes back; settings refused at start
// with the terminal untouched; each failure through the route in force with
// the printer named afterwards; a request to end the program in the middle
// of a print leaving no PDF and a command that never reads the end of one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pdf/stock_setting.h"
#include "tests/e2e/terminal_modes.h"
#include "tests/support/pdf_reading.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAnnLeeText = "Ann Lee\n4 Elm Road\nOakdale, OH\n";
const std::string kReportEnd = " in line No line number in module KORVAN   at address [0-9A-F]{4}:[0-9A-F]{4}";
const std::string kPrinterForms =
    " chooses it: a printer device, a file, \\|command, pdf:FILE or pdf\\|command \\(see korvan\\(1\\)\\)";

// The top-left label of a 5160 sheet: half an inch down, 3/16 inch in.
constexpr PageArea kTopLeftOf5160{13.5, 36, 189, 72};

std::string QuotedLabel(const std::string& first, const std::string& second) {
  return "\"" + first + "\"\r\n\"" + second + "\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
}

std::string RegexQuoted(const std::string& text) {
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, kSpecial, R"(\$&)");
}

class PdfPrinterEndToEnd : public ::testing::Test {
 protected:
  RunOptions Korvan(const std::string& lpt1, const std::string& labels = "") const {
    RunOptions options = testing::Korvan(directory.path(), {{"KORVAN_LPT1", lpt1}});
    if (!labels.empty()) options.environment["KORVAN_LABELS"] = labels;
    return options;
  }
  // Waits for the report's key wait and answers it.
  static void AnswerTheReport(PtyTerminal& terminal, const std::string& message) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Hit any key") != std::string::npos; }))
        << terminal.ScreenText();
    EXPECT_NE(terminal.ScreenText().find(message + " in line No line number in module KORVAN"), std::string::npos)
        << terminal.ScreenText();
    terminal.Settle(400ms);  // past the delay that drops keys typed before it
    terminal.Send("x");
  }
  // What the program wrote once it had left the alternate screen, the
  // control sequences that go on giving the terminal back left out.
  static std::string AfterTheScreen(const PtyTerminal& terminal) {
    const std::size_t left = terminal.Output().rfind(kAlternateScreenOff);
    if (left == std::string::npos) return "(the alternate screen was never left)";
    static const std::regex kControlSequence("\x1b(\\[[0-9;?]*[ -/]*[@-~]|[=>])");
    std::string text = std::regex_replace(terminal.Output().substr(left), kControlSequence, "");
    while (!text.empty() && text.front() == '\r') text.erase(0, 1);
    return text;
  }
  // The names in the directory, sorted; a document being written shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path File(const std::string& name) const { return directory.path() / name; }

  TemporaryDirectory directory;
};

TEST_F(PdfPrinterEndToEnd, EachPrintIsOnePdfUnderTheNextNameAndNoFileIsReplaced) {
  {
    PtyTerminal terminal(Korvan("pdf:labels.pdf"));
    ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
    PrintCopies(terminal, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
    // The roll: a page a label, 3-1/2 by 1 inch.
    EXPECT_EQ(PdfInfo(File("labels.pdf"), "Pages"), "2");
    EXPECT_EQ(PdfInfo(File("labels.pdf"), "Page size"), "252 x 72 pts");
    EXPECT_EQ(PageText(File("labels.pdf"), 1), kAnnLeeText);
    EXPECT_EQ(PageText(File("labels.pdf"), 2), kAnnLeeText);
    const std::string first = ReadBytes(File("labels.pdf"));

    PrintCopies(terminal, 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
    EXPECT_EQ(PdfInfo(File("labels-2.pdf"), "Pages"), "1");
    EXPECT_EQ(ReadBytes(File("labels.pdf")), first);
    terminal.Send("5\ry");
    EXPECT_EQ(terminal.WaitForExit(), 0);
    EXPECT_EQ(AfterTheScreen(terminal).find("korvan:"), std::string::npos) << AfterTheScreen(terminal);
  }
  // A second run of the program goes on from the names that are taken.
  PtyTerminal again(Korvan("pdf:labels.pdf"));
  ASSERT_TRUE(WaitForMenu(again)) << again.ScreenText();
  PrintCopies(again, 3);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForMenu(again)) << again.ScreenText();
  again.Send("5\ry");
  EXPECT_EQ(again.WaitForExit(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"labels-2.pdf", "labels-3.pdf", "labels.pdf"}));
  EXPECT_EQ(PdfInfo(File("labels-3.pdf"), "Pages"), "3");
  EXPECT_EQ(PdfInfo(File("labels.pdf"), "Pages"), "2");
}

TEST_F(PdfPrinterEndToEnd, AListOf31LabelsOnA30UpSheetTakesTwoPagesTheLastAtTheTopLeftOfTheSecond) {
  std::string list;
  for (int n = 1; n <= 31; ++n) list += QuotedLabel("Label " + std::to_string(n), "Street " + std::to_string(n));
  WriteBytes(File("MANY.LPI"), list);
  PtyTerminal terminal(Korvan("pdf:sheet.pdf", "5160"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("3\rmany\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
  terminal.Send(" ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  const fs::path pdf = File("sheet.pdf");
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(PageText(pdf, 1, kTopLeftOf5160), "Label 1\nStreet 1\n");
  // The 31st alone on the second sheet, in the top-left label.
  EXPECT_EQ(PageText(pdf, 2), "Label 31\nStreet 31\n");
  EXPECT_EQ(PageText(pdf, 2, kTopLeftOf5160), "Label 31\nStreet 31\n");
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// A line the label layout has to cut is told once the terminal is given
// back, with its print, label and line and what was lost, and the run ends
// with status 1; under layout=form the same line is cut as a printer cuts
// it, in silence, and the status stays 0.
TEST_F(PdfPrinterEndToEnd, ALineTheLabelLayoutCutsIsToldAtTheEndAndTheStatusIsOne) {
  const std::string line = "Friedrich Wilhelm Viktor Albert von Hohenzollern-Sigmaringen, Prinz von Preussen";
  WriteBytes(File("LONG.LPI"), QuotedLabel("Ann Lee", "4 Elm Road") + QuotedLabel(line, "Berlin"));
  // The label layout in a fixed-pitch face, so that the count is plain.
  for (const char* layout : {"5160,font=DejaVu Sans Mono", "5160,layout=form"}) {
    SCOPED_TRACE(layout);
    const bool form = std::string(layout).find("form") != std::string::npos;
    PtyTerminal terminal(Korvan(form ? "pdf:form.pdf" : "pdf:labels.pdf", layout));
    ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
    terminal.Send("3\rlong\r");
    ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
    terminal.Send(" ");
    ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
    terminal.Send("5\ry");
    EXPECT_EQ(terminal.WaitForExit(), form ? 0 : 1);
    // At 5 pt 59 characters fit across a 5160 label.
    const std::string told = form ? "" : "korvan: print 1 (labels.pdf), label 2, line 1: cut, " +
                                             std::to_string(line.size() - 59) + " characters lost: \"" +
                                             line.substr(59) + "\"\r\n";
    EXPECT_EQ(AfterTheScreen(terminal), told);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"LONG.LPI", "form.pdf", "labels.pdf"}));
}

TEST_F(PdfPrinterEndToEnd, AJobOfTheCommandIsAWholePdfWhenTheMenuComesBack) {
  PtyTerminal terminal(Korvan("pdf|cat > job.pdf", "l7160"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 22);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // 21 labels a sheet of A4.
  EXPECT_EQ(PdfInfo(File("job.pdf"), "Pages"), "2");
  EXPECT_EQ(PdfInfo(File("job.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(PageText(File("job.pdf"), 2), kAnnLeeText);
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// ---- Settings refused at start -------------------------------------------

struct RefusedSetting {
  const char* name;
  const char* lpt1;    // empty: not set
  const char* labels;  // empty: not set
  std::string message;
};
void PrintTo(const RefusedSetting& c, std::ostream* out) { *out << c.name; }

class RefusedAtStart : public PdfPrinterEndToEnd, public ::testing::WithParamInterface<RefusedSetting> {};

TEST_P(RefusedAtStart, WithStatusTwoAndOneLineTheTerminalUntouched) {
  const RefusedSetting& c = GetParam();
  RunOptions options = Korvan(c.lpt1, c.labels);
  if (std::string(c.lpt1).empty()) options.environment.erase("KORVAN_LPT1");
  PtyTerminal terminal(options);
  EXPECT_EQ(terminal.WaitForExit(), 2);
  // The line discipline makes the line feed CR LF; nothing else is sent.
  EXPECT_EQ(terminal.Output(), c.message + "\r\n");
  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_TRUE(Names().empty());
}

INSTANTIATE_TEST_SUITE_P(
    PdfPrinterEndToEnd, RefusedAtStart,
    ::testing::Values(
        RefusedSetting{"UnknownStock", "pdf:labels.pdf", "5106",
                       "korvan: KORVAN_LABELS=5106: unknown label stock \"5106\" (korvan stocks lists the stocks)"},
        RefusedSetting{"UnknownOption", "pdf|lp -d office", "5160,strat=4",
                       "korvan: KORVAN_LABELS=5160,strat=4: unknown option \"strat=4\" (the options are start=N, "
                       "outline, margin=, margin-x=, margin-y=, rotate=auto, rotate=yes or rotate=no, offset-x=, "
                       "offset-y=, layout=label or layout=form, font=, size= and align=left or align=centre)"},
        RefusedSetting{"AStockThatDoesNotFitItsPaper", "pdf:labels.pdf", "paper=letter,width=3in,height=1in,columns=3",
                       "korvan: KORVAN_LABELS=paper=letter,width=3in,height=1in,columns=3: the custom stock cannot be "
                       "used: its labels do not fit its paper: label 3 of 3 passes the paper's right edge by 0.5 in"},
        // A family no installed font has, though fontconfig would put another
        // in its place.
        RefusedSetting{"AFontFamilyNotInstalled", "pdf:labels.pdf", "5160,font=Comic Nonesuch",
                       "korvan: KORVAN_LABELS=5160,font=Comic Nonesuch: font= names no font family installed here: "
                       "\"Comic Nonesuch\" (fc-list : family lists them)"},
        // A mistyped stock is told even while the printer is not the PDF one.
        RefusedSetting{"UnknownStockWithTheTextPrinter", "", "A4",
                       "korvan: KORVAN_LABELS=A4: unknown label stock \"a4\" (korvan stocks lists the stocks)"},
        RefusedSetting{"PdfWithoutAFile", "pdf:", "",
                       "korvan: KORVAN_LPT1=pdf:: pdf: needs the name of the file to write, such as pdf:labels.pdf"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PdfPrinterHelp, TheUsageListsThePdfFormsAndEveryStock) {
  RunOptions options;
  options.binary = KORVAN_BINARY;
  options.arguments = {"--help"};
  const PipedRun run = RunPiped("", options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("  pdf:FILE  "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  pdf|command  "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("The stocks built in:\n" + StockList() + "\n"), std::string::npos) << run.output;
}

// ---- Failures --------------------------------------------------------------

TEST_F(PdfPrinterEndToEnd, APdfThatCannotBeMadeIsDeviceUnavailableAndThePrinterIsNamed) {
  PtyTerminal terminal(Korvan("pdf:no-such-folder/labels.pdf", "5160"));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 1);
  if (HasFatalFailure()) return;
  AnswerTheReport(terminal, "Device unavailable");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string after = AfterTheScreen(terminal);
  EXPECT_TRUE(std::regex_match(
      after, std::regex("korvan: Device unavailable" + kReportEnd +
                        "\r\nkorvan: the printer was \"pdf:no-such-folder/labels.pdf\" \\(No such file or directory\\), "
                        "the PDF label printer on 5160 "
                        "labels \\(KORVAN_LABELS\\), from KORVAN_LPT1, which" +
                        kPrinterForms + "\r\n")))
      << ::testing::PrintToString(after);
}

TEST_F(PdfPrinterEndToEnd, AFullDiskUnderTheRouteBackToTheMenuLeavesNoPdfAndTheProgramGoesOn) {
  WriteBytes(File("HOME.LP1"), QuotedLabel("Cy Dale", "9 Oak St"));
  RunOptions options = Korvan("pdf:labels.pdf");
  // Room for the saved label and far less than a PDF of it.
  options.limits.emplace_back(RLIMIT_FSIZE, 2000);
  PtyTerminal terminal(options);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // Choice 4 puts the route back to the menu in force.
  terminal.Send("4\rhome\r");
  ASSERT_TRUE(terminal.WaitForText(22, 5, "This label will now be printed, is it correct? Y/N")) << terminal.ScreenText();
  terminal.Send("y");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Print how many? ")) << terminal.ScreenText();
  terminal.Send("2\r ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(terminal.ScreenText().find("Out of paper"), std::string::npos);
  EXPECT_EQ(Names(), std::vector<std::string>{"HOME.LP1"}) << "a PDF, or a part of one, was left";
  terminal.Send("5\ry");
  // The menu came back without a word; the end tells what was lost.
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string after = AfterTheScreen(terminal);
  // The document is finished, and its room runs out, as the job ends.
  EXPECT_EQ(after, "korvan: printing 2 copies of a label failed as the job ended, after 2 copies: Out of paper "
                   "(pdf:labels.pdf: File too large)\r\n");
}

const std::string kFailingCommand = "cat >/dev/null; echo 'lp: printer on fire' >&2; exit 3";

TEST_F(PdfPrinterEndToEnd, AFailingCommandIsDeviceIoErrorAndWhatItSaidFollowsTheReport) {
  PtyTerminal terminal(Korvan("pdf|" + kFailingCommand));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 1);
  if (HasFatalFailure()) return;
  AnswerTheReport(terminal, "Device I/O error");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  const std::string after = AfterTheScreen(terminal);
  EXPECT_TRUE(std::regex_match(
      after, std::regex(RegexQuoted("korvan: the printer command \"" + kFailingCommand +
                                    "\" ended with exit status 3; the last it wrote on its error output:\r\n"
                                    "  lp: printer on fire\r\n") +
                        "korvan: Device I/O error" + kReportEnd + "\r\n" +
                        RegexQuoted("korvan: the printer was \"pdf|" + kFailingCommand + "\" (the printer command \"" +
                                    kFailingCommand +
                                    "\" ended with exit status 3), the PDF label printer on roll labels (KORVAN_LABELS), "
                                    "from KORVAN_LPT1, which") +
                        kPrinterForms + "\r\n")))
      << ::testing::PrintToString(after);
}

// ---- The program's end in the middle of a print ------------------------------

// The command ignores SIGTERM, as its shell has it, and reads slowly: the
// program is held writing to it when it is asked to end, and the command
// would see the end of its input at once if it came before it was killed.
const std::string kSlowReader =
    "trap '' TERM; echo $$ > command.pid; while [ \"$(head -c 65536 | wc -c)\" -gt 0 ]; do sleep 0.01; done; "
    "echo ended > saw-the-end";

TEST_F(PdfPrinterEndToEnd, ARequestToEndInTheMiddleOfAJobStopsTheCommandBeforeItsInputEnds) {
  PtyTerminal terminal(Korvan("pdf|" + kSlowReader));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // A PDF of some 20 MB, which the command takes for seconds.
  PrintCopies(terminal, 32767);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(terminal.WaitUntil([&] { return fs::exists(File("command.pid")); }));
  terminal.Settle(300ms);
  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(File("saw-the-end"))) << "the command read the end of a document that was not whole";
  EXPECT_EQ(ModeChanges(terminal), "");
  EXPECT_EQ(terminal.Output().find("Device I/O error"), std::string::npos);
  const std::string pid = ReadBytes(File("command.pid"));
  if (!pid.empty()) {
    EXPECT_NE(kill(std::stoi(pid), 0), 0) << "the command is still running";
  }
}

// A FIFO whose reader never reads holds the program in a write to the file.
TEST_F(PdfPrinterEndToEnd, ARequestToEndWhileAPdfFileTakesNoMoreEndsTheProgramInOrder) {
  const fs::path fifo = File("printer.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PtyTerminal terminal(Korvan("pdf:" + fifo.string()));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  PrintCopies(terminal, 2000);
  if (HasFatalFailure()) return;
  // The pipe full: the program waits in the write.
  int held = 0;
  ASSERT_TRUE(terminal.WaitUntil([&] { return ioctl(reader, FIONREAD, &held) == 0 && held >= 65536; }, 15s)) << held;
  terminal.Settle(200ms);
  terminal.Signal(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(terminal.Output().find("Device I/O error"), std::string::npos);
  EXPECT_EQ(ModeChanges(terminal), "");
  close(reader);
}

}  // namespace
}  // namespace korvan::testing
