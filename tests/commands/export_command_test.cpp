// korvan export: a mailing list as CSV, read by the same rule as printing
// it, and the round trip back through the import.

#include "commands/export_command.h"

#include <gtest/gtest.h>

#include "tests/commands/command_run.h"

namespace korvan::testing {
namespace {

// Lists are put as raw bytes into the fixture's temporary directory, export runs on them by name,
// and its output, messages and status are compared exactly. The statuses checked form a scale: 0
// when the whole list came out, 1 when the labels came out but something in the list did not, 2
// when the list could not be read or the output not written. The table of early ends covers the
// middle ground, where both streams carry text. The last test feeds export's output to the import
// as standard input and compares the resulting list with the first one byte for byte.
const std::string kEmptyLine = "\"\"\r\n";

TEST_F(ConvertTest, ExportWritesEveryCellQuotedInUtf8WithCrLf) {
  // The bytes are code page 437: 82h is é, 81h ü, 01h the smiling face, B1h the shade and FFh the
  // no-break space. The two spaces before PO Box must survive, and so must the comma in the town,
  // which the quotes protect.
  Put("SMITH.LPI", ListBytes({{"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""},
                              {"Caf\x82 M\x81ller", "  PO Box 7", "\x01 \xB1 \xFF", "", "end"}}));
  const CommandRun run = Export({"smith"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\"Ann Lee\",\"4 Elm Road\",\"Oakdale, OH\",\"\",\"\"\r\n"
            "\"Café Müller\",\"  PO Box 7\",\"☺ ▒ \u00A0\",\"\",\"end\"\r\n");
}

TEST_F(ConvertTest, ExportOptionsHeaderSeparatorAndByteOrderMark) {
  // The text holds the separator chosen below, so only the quotes keep it in one cell.
  Put("SMITH.LPI", ListBytes({{"a;b", "", "", "", ""}}));
  // Here the name comes with its extension and in capitals, where the test above gives it bare and
  // in small letters; both must find SMITH.LPI.
  const CommandRun run = Export({"SMITH.LPI", "--header", "--separator=;", "--bom"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "\xEF\xBB\xBF\"Line 1\";\"Line 2\";\"Line 3\";\"Line 4\";\"Line 5\"\r\n"
            "\"a;b\";\"\";\"\";\"\";\"\"\r\n");
}

TEST_F(ConvertTest, ExportDoublesTheQuotesTheReadingRuleLeavesInALine) {
  // A line written with quotes in it reads back as two values, the second
  // with its quotes: exported as they read.
  Put("Q.LPI", "\"He said \"hi\"\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"e\"\r\n\"f\"\r\n");
  const CommandRun run = Export({"q"});
  // The first line reads as He said and a space, then as hi with two quotes after it. Doubling
  // makes those two into four, and the closing quote makes five. The six lines so give seven
  // values: five fill the label, and e and f are left over.
  EXPECT_EQ(run.out, "\"He said \",\"hi\"\"\"\"\",\"b\",\"c\",\"d\"\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "korvan: export: Q.LPI: after label 1 the list holds 2 more lines, not a whole label of five: \"e\", \"f\"; not "
            "exported\n"
            "korvan: export: Q.LPI: 1 label exported\n");
}

struct EarlyEndCase {
  const char* name;
  std::string list;
  std::string out;
  int status;
  std::string err;
};

// The parameter comes in through WithParamInterface because ConvertTest already derives from Test;
// TestWithParam would bring in a second Test base.
class ExportEarlyEndTest : public ConvertTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(ExportEarlyEndTest, ExportsAsFarAsTheListReads) {
  const EarlyEndCase& c = GetParam();
  Put("L.LPI", c.list);
  const CommandRun run = Export({"l"});
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// This label is 26 bytes: two lines of 7 and three empty ones of 4, CR LF included. The byte
// positions in the messages below rest on that, so a change of text here moves them.
const std::string kLabel = ListBytes({{"Ann", "Elm", "", "", ""}});
const std::string kRow = "\"Ann\",\"Elm\",\"\",\"\",\"\"\r\n";

// Positions count from 1. An end mark right after the 26 bytes of kLabel is byte 27; with the 7
// bytes of Bob's line between, it is byte 34, and the 5 bytes after it are the quoted x with its
// CR LF. Where several things are told, the end mark comes first, then the lines left over, then
// the count of labels exported. The case names become part of the test names, so they must be
// unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportEarlyEndTest,
    ::testing::Values(
        EarlyEndCase{"Whole", kLabel + kLabel, kRow + kRow, 0, ""},
        EarlyEndCase{"EmptyList", "", "", 0, ""},
        EarlyEndCase{"NoFinalLineEnd", kLabel.substr(0, kLabel.size() - 2), kRow, 0, ""},
        // A DOS end mark after the last label, or a record padded with them,
        // loses nothing.
        EarlyEndCase{"EndMarkAtTheEnd", kLabel + "\x1A", kRow, 0, ""},
        EarlyEndCase{"EndMarksPaddingTheEnd", kLabel + std::string(100, '\x1A'), kRow, 0, ""},
        EarlyEndCase{"EndMarkBeforeMore", kLabel + "\x1A" + kLabel, kRow, 1,
                     "korvan: export: L.LPI: an end mark (1Ah) at byte 27 ends the list for the reading rule; 26 bytes after "
                     "it are not read\n"
                     "korvan: export: L.LPI: 1 label exported\n"},
        EarlyEndCase{"EndMarkInsideALabel", kLabel + "\"Bob\"\r\n\x1A\"x\"\r\n", kRow, 1,
                     "korvan: export: L.LPI: an end mark (1Ah) at byte 34 ends the list for the reading rule; 5 bytes after "
                     "it are not read\n"
                     "korvan: export: L.LPI: after label 1 the list holds 1 more line, not a whole label of five: \"Bob\"; "
                     "not exported\n"
                     "korvan: export: L.LPI: 1 label exported\n"},
        EarlyEndCase{"ShortLastLabel", kLabel + "\"Bob\"\r\n\"PO Box 7\"\r\n", kRow, 1,
                     "korvan: export: L.LPI: after label 1 the list holds 2 more lines, not a whole label of five: "
                     "\"Bob\", \"PO Box 7\"; not exported\n"
                     "korvan: export: L.LPI: 1 label exported\n"},
        // The reading rule takes one more line end after the last label for
        // an empty line, as printing does.
        EarlyEndCase{"ExtraLineEndAtTheEnd", kLabel + "\r\n", kRow, 1,
                     "korvan: export: L.LPI: after label 1 the list holds 1 more line, not a whole label of five: \"\"; not "
                     "exported\n"
                     "korvan: export: L.LPI: 1 label exported\n"},
        EarlyEndCase{"OnlySpacesAfter", kLabel + "   ", kRow, 1,
                     "korvan: export: L.LPI: after label 1 the list holds only spaces, not a label; not exported\n"
                     "korvan: export: L.LPI: 1 label exported\n"}),
    [](const ::testing::TestParamInfo<EarlyEndCase>& param) { return std::string(param.param.name); });

TEST_F(ConvertTest, ExportRefusals) {
  const std::string kTry = "\nTry 'korvan export --help'.\n";
  EXPECT_EQ(Export({}).err, "korvan: export: the list's name is needed" + kTry);
  EXPECT_EQ(Export({"a", "b"}).err, "korvan: export: too many names: \"b\"" + kTry);
  EXPECT_EQ(Export({"a", "--lines=1"}).err, "korvan: export: unknown option \"--lines=1\"" + kTry);
  EXPECT_EQ(Export({"a", "--header=yes"}).err, "korvan: export: option --header takes no value" + kTry);
  // Nine letters, one more than a DOS file name takes before its extension.
  EXPECT_EQ(Export({"abcdefghi"}).err, "korvan: export: list name \"abcdefghi\": Bad file name" + kTry);
  const CommandRun missing = Export({"nolist"});
  // A fault of the file rather than of the arguments: the message has no hint to try --help.
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "korvan: export: NOLIST.LPI: File not found\n");
  // A directory under the list's name is found but cannot be read as a file, so the error differs
  // from that of a missing list.
  std::filesystem::create_directory(directory.path() / "DIR.LPI");
  EXPECT_EQ(Export({"dir"}).err, "korvan: export: DIR.LPI: Path/File access error\n");
  const CommandRun help = Export({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, std::string(kExportUsage));
}

TEST_F(ConvertTest, ExportThatCannotBeWrittenFails) {
  Put("SMITH.LPI", kLabel);
  std::istringstream in;
  std::ostringstream out, err;
  // With badbit set beforehand, each write to the stream fails. ExportCommand is called directly
  // because the fixture's Run makes its own streams and leaves no chance to do this.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(ExportCommand({"smith"}, files, CommandStreams{in, out, err}), 2);
  EXPECT_EQ(err.str(), "korvan: export: standard output could not be written\n");
}

// Every code a label line can hold from outside text (from 20h up, but the
// double quote and 7Fh: the control codes take plain forms on the way in),
// at both ends of lines, with commas, spaces and an empty label.
std::vector<LabelRecord> EveryCodeList() {
  std::vector<LabelRecord> labels;
  Text all;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int code = 0x20; code < 256; ++code)
    if (code != '"' && code != 0x7F) all += static_cast<char>(code);
  // There are 224 codes from 20h to FFh, less the two left out: 222, split into lines of 120 and
  // 102. The first line begins with a space and the second ends with FFh.
  labels.push_back({all.substr(0, 120), all.substr(120), " leading", "trailing ", "a, b"});
  labels.push_back({"", "", "", "", ""});
  labels.push_back({"\x82\xFF", std::string(255, 'x'), "", "\xDB", ""});
  return labels;
}

TEST_F(ConvertTest, RoundTripListThroughCsvGivesTheSameBytes) {
  const std::string list = ListBytes(EveryCodeList());
  Put("FIRST.LPI", list);
  // Both commands get the same options, since the import must be told of the header and separator
  // that export used.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--header"}, {"--separator=;"}, {"--separator", "tab", "--header"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> exportArguments = {"first"};
    exportArguments.insert(exportArguments.end(), options.begin(), options.end());
    const CommandRun exported = Export(exportArguments);
    ASSERT_EQ(exported.status, 0);
    // The dash makes the import read standard input. SECOND.LPI is there from the second pass on,
    // hence --replace.
    std::vector<std::string> importArguments = {"-", "second", "--replace"};
    importArguments.insert(importArguments.end(), options.begin(), options.end());
    const CommandRun imported = Import(importArguments, exported.out);
    // The same list, each line where it was; only the lines longer than the
    // label's 35 characters are told.
    const std::size_t first = options.empty() || options[0] == "--separator=;" ? 1 : 2;
    // Rows count the header, so the first label is row 1 without one and row 2 with one, and the
    // third label is row 3 or 4.
    EXPECT_EQ(imported.err, "korvan: import: row " + std::to_string(first) + ", column 1: longer than the label's 35 characters (120)\n"
                            "korvan: import: row " + std::to_string(first) + ", column 2: longer than the label's 35 characters (102)\n"
                            "korvan: import: row " + std::to_string(first + 2) + ", column 2: longer than the label's 35 characters (255)\n"
                            "korvan: import: SECOND.LPI written: 3 labels from 3 rows, with the changes above\n");
    // The status is 1 for the long lines told, though the bytes compared next are unchanged.
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(Bytes("SECOND.LPI"), list);
    // And out again: the same CSV.
    std::vector<std::string> againArguments = exportArguments;
    // Element 0 is the list's name; the options after it stay as they were.
    againArguments[0] = "second";
    EXPECT_EQ(Export(againArguments).out, exported.out);
  }
}

}  // namespace
}  // namespace korvan::testing
