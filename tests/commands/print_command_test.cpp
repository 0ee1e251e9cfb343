// korvan print in-process: its refusals, what it prints from a list, a saved
// label and an address file, how a failure and the printer's own notes end
// it, and its progress, against a printer that captures every byte.

#include "commands/print_command.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/files/posix_file_system.h"
#include "tests/support/fake_host.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

const std::string kAnn = "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n";
const std::string kBo = "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
const std::string kAnnPrinted = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
const std::string kBoPrinted = "Bo Ek\r\n  PO Box 7\r\n\r\n\r\n\r\n\r\n";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class PrintCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(directory.path() / "SMITH.LPI", kAnn + kBo);
    WriteBytes(directory.path() / "HOME.LP1", kAnn);
    printer.oneJobPerRun = true;
  }

  Outcome Print(const std::vector<std::string>& arguments, const std::string& input = "") {
    PrintHost host{files, printer, [this] { return notes; }, progressShown, [this] { return now += 100; },
                   [](const RunTimeError& error) { return "the printer was " + error.reason; }};
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome outcome;
    outcome.status = PrintCommand(arguments, host, CommandStreams{in, out, err});
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  TemporaryDirectory directory;
  PosixFileSystem files{directory.path().string()};
  CapturingPrinter printer;
  std::string notes;
  bool progressShown = false;
  std::int64_t now = 0;
};

TEST_F(PrintCommandTest, RefusesWhatItCannotUseAndPrintsNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{}, "korvan: print: the name of the list to print is needed\n"},
      {{"smith", "jones"}, "korvan: print: too many names: \"jones\"\n"},
      {{"--bogus", "smith"}, "korvan: print: unknown option \"--bogus\"\n"},
      {{"--label"}, "korvan: print: option --label needs a value\n"},
      {{"--label", "home", "smith"}, "korvan: print: too many names: \"smith\"\n"},
      {{"--copies", "2", "--copies-column", "N", "--from", "a.csv"}, "korvan: print: --copies and --copies-column: give one of them\n"},
      {{"--from", "a.csv", "--groups"}, "korvan: print: --groups is for korvan import: korvan import FILE --groups lists them\n"},
      {{"--households", "smith"}, "korvan: print: the options of korvan import go with --from\n"},
      {{"--from", "a.csv", "--households=all"}, "korvan: print: --households=\"all\": give --households or --households=family\n"},
      {{"smith", "--copies", "0"}, "korvan: print: --copies \"0\": give a number from 1 to 32767\n"},
      {{"--label", "home", "--copies", "0"}, "korvan: print: --copies \"0\": give a number from 1 to 32767\n"},
      {{"--label", "home", "--copies", "32768"}, "korvan: print: --copies \"32768\": give a number from 1 to 32767\n"},
      {{"--label", "home", "--copies", "2x"}, "korvan: print: --copies \"2x\": give a number from 1 to 32767\n"},
      {{"--label", "home", "--from", "a.csv"}, "korvan: print: --label and --from: give one of them\n"},
      {{"--header", "smith"}, "korvan: print: the options of korvan import go with --from\n"},
      {{"nosuch"}, "korvan: print: the list NOSUCH: File not found (" + (directory.path() / "NOSUCH.LPI").string() +
                       ": No such file or directory)\n"},
      {{"toolongname"}, "korvan: print: the list TOOLONGNAME: Bad file name\n"},
      {{"--label", "nosuch"}, "korvan: print: the saved label NOSUCH: File not found (" +
                                  (directory.path() / "NOSUCH.LP1").string() + ": No such file or directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome outcome = Print(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.err);
    EXPECT_EQ(printer.opens, 0);
  }
}

TEST_F(PrintCommandTest, PrintsAListASavedLabelAndAFileEachAsOneJob) {
  EXPECT_EQ(Print({"smith"}).status, 0);
  EXPECT_EQ(Print({"--label", "home", "--copies", "3"}).status, 0);
  EXPECT_EQ(Print({"--label", "home"}).status, 0);
  const Outcome fromFile = Print({"--from", "-"}, "Ann Lee,4 Elm Road,\"Oakdale, OH\"\nBo Ek,  PO Box 7\n");
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(printer.jobs, (std::vector<std::string>{kAnnPrinted + kBoPrinted, kAnnPrinted + kAnnPrinted + kAnnPrinted,
                                                    kAnnPrinted, kAnnPrinted + kBoPrinted}));
  EXPECT_EQ(printer.abandoned, (std::vector<bool>{false, false, false, false}));
}

// Copies of every label, one label's copies after another, as one job:
// of a list, of a file, and of each row as its column says.
TEST_F(PrintCommandTest, CopiesOfEachLabelComeOneAfterAnother) {
  EXPECT_EQ(Print({"smith", "--copies", "2"}).status, 0);
  EXPECT_EQ(Print({"--from", "-", "--copies", "3"}, "Bo Ek,  PO Box 7\n").status, 0);
  const Outcome column = Print({"--from", "-", "--header", "--copies-column", "Cards"},
                               "Name,Street,Town,State,ZIP,Cards\nAnn Lee,4 Elm Road,\"Oakdale, OH\",,,2\nCy,,,,,0\n"
                               "Di,,,,,x\nBo Ek,  PO Box 7,,,,\n");
  EXPECT_EQ(column.status, 1);
  EXPECT_EQ(column.err, "korvan: print: row 4: Cards \"x\" is no number of copies from 0 to 32767, left out\n");
  EXPECT_EQ(printer.jobs, (std::vector<std::string>{kAnnPrinted + kAnnPrinted + kBoPrinted + kBoPrinted, kBoPrinted + kBoPrinted + kBoPrinted,
                                                    kAnnPrinted + kAnnPrinted + kBoPrinted}));
  const Outcome vcard = Print({"--from", "-", "--copies-column", "Cards"}, "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n");
  EXPECT_EQ(vcard.status, 2);
  EXPECT_EQ(vcard.err, "korvan: print: --copies-column is for CSV files, and standard input is a vCard file; nothing was printed\n");
}

// The bounds of --copies are the menu's: 32767 copies print, one job.
TEST_F(PrintCommandTest, TheMostCopiesArePrinted) {
  const Outcome most = Print({"--label", "home", "--copies", "32767"});
  EXPECT_EQ(most.status, 0) << most.err;
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0].size(), 32767 * kAnnPrinted.size());
}

// Empty labels wait for one with text; those at the file's end, after the
// last with text, are printed too, as the rows that made them asked.
TEST_F(PrintCommandTest, EmptyLabelsAtTheEndOfAFileArePrinted) {
  const Outcome outcome = Print({"--from", "-", "--lines", "1"}, "Ann,x\n,y\n,z\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string emptyLabel = "\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(printer.jobs, (std::vector<std::string>{"Ann\r\n\r\n\r\n\r\n\r\n\r\n" + emptyLabel + emptyLabel}));
}

TEST_F(PrintCommandTest, AFileIsReadAsTheImportReadsItWithItsReports) {
  // Empty labels are held back until one with text comes; one that
  // changed is told, and makes the status 1.
  const Outcome outcome = Print({"--from", "-", "--header", "--lines", "Name"}, "Name,Street\n,x\n\"Bob \"\"B\"\"\",y\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "korvan: print: row 3, column 1: a double quote became an apostrophe\n");
  EXPECT_EQ(printer.jobs, (std::vector<std::string>{"\r\n\r\n\r\n\r\n\r\n\r\nBob 'B'\r\n\r\n\r\n\r\n\r\n\r\n"}));
  // A file of nothing but empty labels prints nothing.
  const Outcome empty = Print({"--from", "-", "--lines", "3"}, "a,b\nc,d\n");
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("every label came out empty"), std::string::npos) << empty.err;
  // An empty file is no label at all: said so, nothing printed.
  const Outcome nothing = Print({"--from", "-"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.err, "korvan: print: standard input holds nothing to print\n");
  EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(PrintCommandTest, AFailureIsToldWithHowFarItGotAndGivesStatusOne) {
  printer.failAt = 50;  // in the second label
  const Outcome atAByte = Print({"smith"});
  EXPECT_EQ(atAByte.status, 1);
  EXPECT_EQ(atAByte.err, "korvan: print: printing the list SMITH stopped at label 2 of 2: Out of paper\n"
                        "korvan: print: the printer was \n");
  EXPECT_EQ(printer.abandoned.back(), true);

  printer.failAt = -1;
  printer.jobFailure = PrinterFailure::kIoError;
  const Outcome atTheEnd = Print({"--label", "home", "--copies", "4"});
  EXPECT_EQ(atTheEnd.status, 1);
  EXPECT_EQ(atTheEnd.err, "korvan: print: printing 4 copies of a label failed as the job ended, after 4 copies: Device I/O error\n"
                          "korvan: print: the printer was \n");

  printer.jobFailure = PrinterFailure::kNone;
  WriteBytes(directory.path() / "SHORT.LPI", kAnn + "\"Cy\"\r\n");
  const Outcome shortList = Print({"short"});
  EXPECT_EQ(shortList.status, 1);
  EXPECT_EQ(shortList.err, "korvan: print: printing the list SHORT stopped at label 2: Input past end of file\n");
  EXPECT_EQ(printer.jobs.back(), kAnnPrinted) << "the label before the faulty one is printed";
}

// A printer that cannot be opened has printed nothing: every source says
// so in one wording, at its first label, then which printer it was; the
// progress, shown, stands at 0.
TEST_F(PrintCommandTest, APrinterThatCannotBeOpenedStopsAtTheFirstLabelAndIsNamed) {
  WriteBytes(directory.path() / "PLAIN.LPI", "\"Ann\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n" + kBo);
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string failure;
  } cases[] = {
      // Plain lines, which go straight from the file into the printer's room.
      {{"plain"}, "", "printing the list PLAIN stopped at label 1 of 2"},
      {{"smith"}, "", "printing the list SMITH stopped at label 1 of 2"},
      {{"--label", "home", "--copies", "2"}, "", "printing 2 copies of a label stopped at copy 1 of 2"},
      {{"--from", "-"}, "Ann Lee,4 Elm Road\nBo Ek\n", "printing the labels of standard input stopped at label 1"},
  };
  progressShown = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    printer.openFailures = 1;
    const Outcome outcome = Print(c.arguments, c.input);
    EXPECT_EQ(outcome.status, 1);
    const std::string told = outcome.err.substr(outcome.err.rfind('\r') + 1);
    EXPECT_TRUE(told.starts_with("korvan: print: 0 ")) << told;
    EXPECT_EQ(told.substr(told.find('\n') + 1),
              "korvan: print: " + c.failure + ": Device unavailable\nkorvan: print: the printer was \n");
  }
  EXPECT_EQ(printer.bytes, "");
}

// ---- To a printer that sets text as written -------------------------------

// An address file to a printer that takes labels of Unicode lines goes to
// it whole, its letters as given, one piece a copy: the same labels, in the
// same order, held and copied as on the byte path, with only the changes a
// printed line needs told.
TEST_F(PrintCommandTest, AFileGoesWholeAsUnicodeToAPrinterThatSetsIt) {
  printer.takesUnicodeLabels = true;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string job;
    int status;
    std::string err;
  } cases[] = {
      {"letters outside code page 437, no report of the label's 35 characters",
       {"--from", "-"},
       "Łukasz Żółw,ul. Świętokrzyska 12\nΔημήτρης Παπαδόπουλος,Οδός Ερμού 25 και Αιόλου 100 Αθήνα 10551\n",
       "[Łukasz Żółw|ul. Świętokrzyska 12|||][Δημήτρης Παπαδόπουλος|Οδός Ερμού 25 και Αιόλου 100 Αθήνα 10551|||]", 0, ""},
      {"copies of each label one after another", {"--from", "-", "--copies", "2"}, "Jiří\nAğaoğlu\n",
       "[Jiří||||][Jiří||||][Ağaoğlu||||][Ağaoğlu||||]", 0, ""},
      {"a row's own copies", {"--from", "-", "--header", "--lines", "Name", "--copies-column", "N"},
       "Name,N\nДмитрий,3\nНгуен,0\n", "[Дмитрий||||][Дмитрий||||][Дмитрий||||]", 0, ""},
      {"empty labels held for one with text, and printed at the end", {"--from", "-", "--lines", "1"},
       ",a\nדוד כהן,b\n,c\n", "[||||][דוד כהן||||][||||]", 0, ""},
      {"a tab told, the status 1", {"--from", "-"}, "Nguyễn\tThị Hương,Phường 1\n", "[Nguyễn Thị Hương|Phường 1|||]", 1,
       "korvan: print: row 1, column 1: a tab became a space\n"},
      {"held to the end and ordered", {"--from", "-", "--header", "--sort", "Name"}, "Name\nΖωή Ωμέγα\nΆννα Άλφα\n",
       "[Άννα Άλφα||||][Ζωή Ωμέγα||||]", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Print(c.arguments, c.input);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    ASSERT_FALSE(printer.jobs.empty());
    EXPECT_EQ(printer.jobs.back(), c.job);
  }
  // Empty labels alone are refused, the printer never opened.
  const int opens = printer.opens;
  const Outcome empty = Print({"--from", "-", "--lines", "3"}, "Ζωή,b\nc,d\n");
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("every label came out empty"), std::string::npos) << empty.err;
  EXPECT_EQ(printer.opens, opens);
  // A list and a saved label are code page 437, their format: bytes still.
  EXPECT_EQ(Print({"smith"}).status, 0);
  EXPECT_EQ(printer.jobs.back(), kAnnPrinted + kBoPrinted);
}

// Such a printer fails as the byte printers do, told in the same words at
// the label whose piece failed, how far the print got shown.
TEST_F(PrintCommandTest, APrinterOfWholeLabelsFailsInTheWordsOfTheBytePath) {
  printer.takesUnicodeLabels = true;
  progressShown = true;
  const std::string input = "Łukasz Żółw\nΔημήτρης\nДмитрий\n";
  const struct {
    const char* name;
    long long failAt;
    int openFailures;
    PrinterFailure jobFailure;
    std::string told;
    std::vector<bool> abandoned;  // of the jobs begun
  } cases[] = {
      {"not there", -1, 1, PrinterFailure::kNone,
       "korvan: print: 0 labels\nkorvan: print: printing the labels of standard input stopped at label 1: Device "
       "unavailable\n",
       {}},
      // The first label's capture is 21 bytes, the second 22.
      {"out of paper at the second label", 30, 0, PrinterFailure::kNone,
       "korvan: print: 1 label\nkorvan: print: printing the labels of standard input stopped at label 2: Out of "
       "paper\n",
       {true}},
      {"the job failed as it ended", -1, 0, PrinterFailure::kIoError,
       "korvan: print: 3 labels\nkorvan: print: printing the labels of standard input failed as the job ended, "
       "after 3 labels: Device I/O error\n",
       {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer.failAt = c.failAt;
    printer.openFailures = c.openFailures;
    printer.jobFailure = c.jobFailure;
    printer.abandoned.clear();
    const Outcome outcome = Print({"--from", "-"}, input);
    EXPECT_EQ(outcome.status, 1);
    // The last showing of the progress, without its rate, then the failure
    // and the printer.
    const std::string told = outcome.err.substr(outcome.err.rfind('\r') + 1);
    EXPECT_EQ(std::regex_replace(told, std::regex(",[^\n]* a second\n"), "\n"), c.told + "korvan: print: the printer was \n");
    EXPECT_EQ(printer.abandoned, c.abandoned);
  }
}

TEST_F(PrintCommandTest, ThePrintersOwnNotesAreToldAndGiveStatusOne) {
  notes = "korvan: a line was cut\n";
  const Outcome outcome = Print({"smith"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, notes);
}

TEST_F(PrintCommandTest, TheProgressIsShownOnlyWhereItIsAskedForAndNotQuieted) {
  const Outcome silent = Print({"--label", "home", "--copies", "40"});
  EXPECT_EQ(silent.err, "");
  progressShown = true;
  const Outcome quiet = Print({"--label", "home", "--copies", "40", "--quiet"});
  EXPECT_EQ(quiet.err, "");
  const Outcome shown = Print({"--label", "home", "--copies", "40"});
  // Before copy 16, 15 are done; the clock is read every 16 copies.
  EXPECT_NE(shown.err.find("\rkorvan: print: 15 of 40 labels [#######.............], "), std::string::npos) << shown.err;
  const std::string last = shown.err.substr(shown.err.rfind('\r'));
  EXPECT_EQ(last.rfind("\rkorvan: print: 40 of 40 labels [####################], ", 0), 0u) << last;
  EXPECT_TRUE(last.ends_with(" a second\n")) << last;
}

}  // namespace
}  // namespace korvan::testing
