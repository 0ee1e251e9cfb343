// korvan import's rules whatever the format: files that are plainly no CSV
// refused, UTF-16 read, empty lines closing up, nothing lost without a word
// (places no row has, labels all empty), reports bounded, the list's path
// as given, outside text in messages shown safely.

#include <gtest/gtest.h>

#include "tests/commands/command_run.h"

namespace korvan::testing {
namespace {

struct KindCase {
  const char* name;
  std::string bytes;
  std::string why;  // after the file's path
};

class NotCsvTest : public ConvertTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(NotCsvTest, IsRefusedWithAHintAndNothingWritten) {
  const KindCase& c = GetParam();
  const std::string file = Put("input.csv", c.bytes);
  const CommandRun run = Import({file, "list"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: " + file + " " + c.why + "; nothing was changed\n");
  EXPECT_FALSE(Exists("LIST.LPI"));
}

const std::string kSave = ": save it as CSV from the spreadsheet (Text CSV, character set UTF-8)";

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotCsvTest,
    ::testing::Values(KindCase{"FlatOpenDocument", ReadBytes(FixturePath("addresses.fods")), "is XML (such as a .fods spreadsheet), not CSV" + kSave},
                      KindCase{"Html", "\n<!DOCTYPE html>\n<html><table><tr><td>Ann</td></tr></table></html>\n",
                               "is HTML (a web page), not CSV" + kSave},
                      KindCase{"Pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", "is a PDF document, not CSV or vCard" + kSave},
                      KindCase{"ZipOfAnOdsOrXlsx", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "mimetypeapplication/vnd.oasis",
                               "is a ZIP container (such as an .ods or .xlsx spreadsheet), not CSV" + kSave},
                      KindCase{"OlderExcel", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10),
                               "is an older Office file (such as an .xls spreadsheet), not CSV" + kSave},
                      KindCase{"NulBytes", std::string(5000, '\0'), "holds NUL bytes, so it is no text file" + kSave},
                      KindCase{"Utf16WithoutItsMark", std::string("A\0n\0n\0,\0L\0e\0e\0\n\0", 16),
                               "looks like UTF-16 text without a byte-order mark: give --encoding UTF-16LE"}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

TEST_F(ConvertTest, Utf16WithAByteOrderMarkIsRead) {
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Ann Lee,4 Elm Road\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  utf16 += std::string("\x2C\x01\r\0\n\0", 6);  // Ĭ: no code page 437 form
  const std::string file = Put("input.csv", utf16);
  const CommandRun run = Import({file, "list"});
  EXPECT_EQ(run.err, "korvan: import: " + file + ": read as UTF-16, as its byte-order mark says\n"
                     "korvan: import: row 2, column 1: Ĭ became I\n"
                     "korvan: import: LIST.LPI written: 2 labels from 2 rows, with the changes above\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes({{"Ann Lee", "4 Elm Road", "", "", ""}, {"I", "", "", "", ""}}));
}

struct LinesCase {
  const char* name;
  std::string csv;
  std::vector<std::string> options;
  std::vector<LabelRecord> labels;
};

class EmptyLinesTest : public ConvertTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(EmptyLinesTest, CloseUpOnlyWhereFieldsAreChosen) {
  const LinesCase& c = GetParam();
  std::vector<std::string> arguments = {Put("input.csv", c.csv), "list"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  Import(arguments);
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes(c.labels));
}

const std::string kNoSecondStreet = "Ann Lee,4 Elm Road,,Oakdale OH 44120,USA\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyLinesTest,
    ::testing::Values(
        // The five columns as five lines, as the export writes them: each line stays.
        LinesCase{"FirstFiveKeepTheirPlaces", kNoSecondStreet, {}, {{"Ann Lee", "4 Elm Road", "", "Oakdale OH 44120", "USA"}}},
        LinesCase{"ChosenCloseUp", kNoSecondStreet, {"--lines", "1,2,3,4,5"}, {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "USA", ""}}},
        LinesCase{"KeptWhereAsked", kNoSecondStreet, {"--lines", "1,2,3,4,5", "--keep-empty-lines"},
                  {{"Ann Lee", "4 Elm Road", "", "Oakdale OH 44120", "USA"}}},
        // An empty place the user wrote stays; the line of an empty cell goes.
        LinesCase{"AnEmptyPlaceStays", kNoSecondStreet, {"--lines", "1,,2,3,4"}, {{"Ann Lee", "", "4 Elm Road", "Oakdale OH 44120", ""}}},
        LinesCase{"ByHeaderNamesWithEscapes", "\"Name, first\",Street,A+B\nAnn,,x\n",
                  {"--header", "--lines", "name\\, first,street,a\\+b"}, {{"Ann", "x", "", "", ""}}}),
    [](const ::testing::TestParamInfo<LinesCase>& param) { return std::string(param.param.name); });

struct LossCase {
  const char* name;
  std::vector<std::string> options;
  std::string err;
};

class EveryLabelEmptyTest : public ConvertTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(EveryLabelEmptyTest, IsRefusedAndNothingWritten) {
  const LossCase& c = GetParam();
  std::vector<std::string> arguments = {Put("input.csv", "Ann Lee,4 Elm Road\nBo Ek,PO Box 7\n"), "list"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const CommandRun run = Import(arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, c.err);
  EXPECT_FALSE(Exists("LIST.LPI"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, EveryLabelEmptyTest,
    ::testing::Values(
        LossCase{"NoPlace", {"--lines="}, "korvan: import: every label came out empty: the columns of --lines  hold nothing; nothing was changed\n"},
        LossCase{"EmptyPlaces", {"--lines", ",,,,"},
                 "korvan: import: every label came out empty: the columns of --lines ,,,, hold nothing; nothing was changed\n"},
        LossCase{"AColumnNoRowHas", {"--lines", "100000"},
                 "korvan: import: --lines 100000: no row has column 100000 (EQXD)\n"
                 "korvan: import: every label came out empty: the columns of --lines 100000 hold nothing; nothing was changed\n"}),
    [](const ::testing::TestParamInfo<LossCase>& param) { return std::string(param.param.name); });

TEST_F(ConvertTest, APlaceNoRowHasIsTold) {
  const CommandRun run = Import({Put("input.csv", "Ann Lee,4 Elm Road\n"), "list", "--lines", "1,2,I"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvan: import: --lines 1,2,I: no row has column 9 (I)\n"
                     "korvan: import: LIST.LPI written: 1 label from 1 row, with the changes above\n");
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes({{"Ann Lee", "4 Elm Road", "", "", ""}}));
}

TEST_F(ConvertTest, AHeaderNameThatIsNotThereIsRefused) {
  const CommandRun run = Import({Put("input.csv", "Name,Street\nAnn,x\n"), "list", "--header", "--lines", "Name,Stret"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: --lines Name,Stret: \"Stret\" is no column's name in the first row, nor a column number or letter; "
                     "nothing was changed\n");
  EXPECT_FALSE(Exists("LIST.LPI"));
}

TEST_F(ConvertTest, ReportsPastTheHundredthOfAKindAreCounted) {
  std::string csv(250, '\n');
  csv += std::string(1000000, 'x') + "\n";
  const CommandRun run = Import({Put("input.csv", csv), "list"});
  EXPECT_EQ(run.status, 1);
  std::string expected;
  for (int row = 1; row <= 100; ++row) expected += "korvan: import: row " + std::to_string(row) + ": empty, no label made\n";
  expected += "korvan: import: row 251, column 1: cut to 255 characters; left out: \"" + std::string(40, 'x') +
              "\xE2\x80\xA6\" (999745 characters)\n"
              "korvan: import: and 150 more empty rows, no label made (the first 100 are told above)\n"
              "korvan: import: LIST.LPI written: 1 label from 251 rows, with the changes above\n";
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes({{std::string(255, 'x'), "", "", "", ""}}));
}

TEST_F(ConvertTest, AListNameMayHoldAFolderAndTheReportsNameIt) {
  std::filesystem::create_directory(directory.path() / "letters");
  const CommandRun run = Import({Put("input.csv", "Ann \"Lee\"\n"), "letters/smith"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvan: import: row 1, column 1: a double quote became an apostrophe\n"
                     "korvan: import: letters/SMITH.LPI written: 1 label from 1 row, with the changes above\n");
  EXPECT_EQ(ReadBytes(directory.path() / "letters" / "SMITH.LPI"), ListBytes({{"Ann 'Lee'", "", "", "", ""}}));
  EXPECT_NE(std::string(kImportUsage).find("in the\nfolder it names"), std::string::npos);
}

TEST_F(ConvertTest, OutsideTextInMessagesShowsItsControlBytes) {
  const CommandRun missing = Import({"no\x1b[2Jsuch.csv", "list"});
  EXPECT_EQ(missing.err, "korvan: import: cannot read no\\x1b[2Jsuch.csv: No such file or directory; nothing was changed\n");
  const CommandRun option = Import({"a.csv", "list", "--\x07"});
  EXPECT_EQ(option.err, "korvan: import: unknown option \"--\\x07\"\nTry 'korvan import --help'.\n");
  const CommandRun exported = Export({"x\x1b"});
  EXPECT_EQ(exported.err, "korvan: export: list name \"x\\x1b\": Bad file name\nTry 'korvan export --help'.\n");
}

}  // namespace
}  // namespace korvan::testing
