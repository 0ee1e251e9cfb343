// korvan import: CSV files as spreadsheets, Python's csv module and people
// write them, each with the exact list it must give and every change told.

#include "commands/import_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "convert/import_reports.h"
#include "tests/convert/command_run.h"

namespace korvan::testing {
namespace {

// The sheet of fixtures/addresses.fods, as each of its saved forms must import
// with --header and the first five columns as the lines.
const std::vector<LabelRecord> kAddressLabels = {
    {"Ann Lee", "4 Elm Road", "Oakdale", "OH", "44120"},
    {"Bob 'Buzz' Lee", "  PO Box 7", "Boston", "MA", "02134"},
    {"Zo\x89 Lukasiewicz", "12 Main St, Apt 3", "Montr\x82" "al", "QC", "H2X 1Y4"},
    {"O'Brien & Sons", "Unit 2 Harbour Yard", "Dublin", "", ""},
    {"Caf\x82 M\x81ller", "Bahnhofstra\xE1" "e 5", "Z\x81rich", "", "8001"},
};
const std::string kAddressReport =
    "korvan: import: row 3, column 1: a double quote became an apostrophe\n"
    "korvan: import: row 4: empty, no label made\n"
    "korvan: import: row 5, column 1: Ł became L\n"
    "korvan: import: row 6, column 2: a line break became a space\n"
    "korvan: import: LIST.LPI written: 5 labels from 6 rows, with the changes above\n";

// fixtures/python-excel.csv, whatever columns are taken for the lines.
const std::string kPythonCsvReport =
    "korvan: import: row 3, column 1: a double quote became an apostrophe\n"
    "korvan: import: row 4, column 2: ł became l; a line break became a space\n"
    "korvan: import: row 4, column 3: ń became n\n"
    "korvan: import: row 5, column 1: È became E\n"
    "korvan: import: row 6: empty, no label made\n"
    "korvan: import: LIST.LPI written: 5 labels from 6 rows, with the changes above\n";

struct ImportCase {
  const char* name;
  std::string fixture;  // a file of fixtures/, or empty for `csv`
  std::string csv;
  std::vector<std::string> options;
  std::vector<LabelRecord> labels;
  int status;
  std::string err;
};

class ImportCaseTest : public ConvertTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportCaseTest, WritesTheExactListAndTellsEachChange) {
  const ImportCase& c = GetParam();
  const std::string file = c.fixture.empty() ? Put("input.csv", c.csv) : FixturePath(c.fixture);
  std::vector<std::string> arguments = {file, "list"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const CommandRun run = Import(arguments);
  std::string expected = c.err;
  if (const std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file);
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Bytes("LIST.LPI"), ListBytes(c.labels));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportCaseTest,
    ::testing::Values(
        ImportCase{"LibreOfficeUtf8", "libreoffice-utf8.csv", "", {"--header"}, kAddressLabels, 1, kAddressReport},
        ImportCase{"LibreOfficeSemicolons", "libreoffice-semicolon.csv", "", {"--header", "--separator", ";"}, kAddressLabels, 1,
                   kAddressReport},
        // LibreOffice's own default is Windows-1252, in which it wrote Ł as ?.
        ImportCase{"LibreOfficeDefaultWindows1252", "libreoffice-default.csv", "", {"--header", "--encoding=WINDOWS-1252"},
                   {kAddressLabels[0], kAddressLabels[1],
                    {"Zo\x89 ?ukasiewicz", "12 Main St, Apt 3", "Montr\x82" "al", "QC", "H2X 1Y4"}, kAddressLabels[3],
                    kAddressLabels[4]},
                   1,
                   "korvan: import: row 3, column 1: a double quote became an apostrophe\n"
                   "korvan: import: row 4: empty, no label made\n"
                   "korvan: import: row 6, column 2: a line break became a space\n"
                   "korvan: import: LIST.LPI written: 5 labels from 6 rows, with the changes above\n"},
        ImportCase{"PythonCsvModuleJoiningCityStateAndZip", "python-excel.csv", "", {"--header", "--lines", "1,2,3+4+5"},
                   {{"Ann Lee", "4 Elm Road", "Oakdale OH 44120", "", ""},
                    {"Bob 'Buzz' Lee", "  PO Box 7", "Boston MA 02134", "", ""},
                    {"Jan Kowalski", "ul. Dluga 5 m. 3", "Gdansk 80-827", "", ""},
                    {"Eve Dubois", "3 rue de la Paix", "Paris", "", ""},
                    {"Ana N\xA3\xA4" "ez", "Calle Mayor, 1", "Madrid 28013", "", ""}},
                   1,
                   kPythonCsvReport},
        ImportCase{"PythonCsvModuleFirstFiveColumns", "python-excel.csv", "", {"--header", "--lines=A,B,,C"},
                   {{"Ann Lee", "4 Elm Road", "", "Oakdale", ""},
                    {"Bob 'Buzz' Lee", "  PO Box 7", "", "Boston", ""},
                    {"Jan Kowalski", "ul. Dluga 5 m. 3", "", "Gdansk", ""},
                    {"Eve Dubois", "3 rue de la Paix", "", "Paris", ""},
                    {"Ana N\xA3\xA4" "ez", "Calle Mayor, 1", "", "Madrid", ""}},
                   1,
                   kPythonCsvReport},
        // Typed by hand: spaces after commas, a quote inside an unquoted
        // cell, a line end of each kind, no line end at the end.
        ImportCase{"HandWritten", "",
                   "Ann Lee, 4 Elm Road ,Oakdale\n\nBob \"Buzz\" Lee,\"PO Box 7, Main St\"\r\nDee\rEd,\"He said \"\"hi\"\"\"", {},
                   {{"Ann Lee", " 4 Elm Road ", "Oakdale", "", ""},
                    {"Bob 'Buzz' Lee", "PO Box 7, Main St", "", "", ""},
                    {"Dee", "", "", "", ""},
                    {"Ed", "He said 'hi'", "", "", ""}},
                   1,
                   "korvan: import: row 2: empty, no label made\n"
                   "korvan: import: row 3, column 1: a double quote became an apostrophe\n"
                   "korvan: import: row 5, column 2: a double quote became an apostrophe\n"
                   "korvan: import: LIST.LPI written: 4 labels from 5 rows, with the changes above\n"},
        ImportCase{"HandWrittenTrimmed", "", "Ann Lee , \"4 Elm Road\" ,  Oakdale\n", {"--trim"},
                   {{"Ann Lee", "4 Elm Road", "Oakdale", "", ""}}, 0, ""},
        ImportCase{"TabsWithAByteOrderMark", "", "\xEF\xBB\xBF" "Ann Lee\t4 Elm Road\t\"Oakdale, OH\"\r\n", {"--separator=tab"},
                   {{"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""}}, 0, ""},
        // A row of quoted empty values is an empty label written on purpose,
        // as the export writes one.
        ImportCase{"QuotedEmptyRowIsAnEmptyLabel", "", "\"\",\"\",\"\",\"\",\"\"\r\nA,,,,\r\n", {},
                   {{"", "", "", "", ""}, {"A", "", "", "", ""}}, 0, ""},
        ImportCase{"ColumnsPastTheFifthTold", "", "a,b,c,d,e,f,,h\r\na,b,c,d,e,,\r\n", {},
                   {{"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}}, 1,
                   "korvan: import: row 1: columns 6, 8 are left out (only columns 1 to 5 make the label; choose them with --lines)\n"
                   "korvan: import: LIST.LPI written: 2 labels from 2 rows, with the changes above\n"},
        ImportCase{"JoinedLineSkipsEmptyCells", "", "Ann,Oakdale,,44120\n", {"--lines", "1,2+3+4"},
                   {{"Ann", "Oakdale 44120", "", "", ""}}, 0, ""},
        ImportCase{"OnlyAHeader", "", "Name,Street\r\n", {"--header"}, {}, 0,
                   "korvan: import: @ holds nothing to make labels of: LIST.LPI is written with no labels\n"},
        ImportCase{"WrongSeparatorHinted", "", "Ann;4 Elm Road\nBob;PO Box 7\n", {},
                   {{"Ann;4 Elm Road", "", "", "", ""}, {"Bob;PO Box 7", "", "", "", ""}}, 1,
                   "korvan: import: every row is one column, and some hold ; or a tab: if those separate the cells, give "
                   "--separator ';' or --separator tab\n"
                   "korvan: import: LIST.LPI written: 2 labels from 2 rows, with the changes above\n"}),
    [](const ::testing::TestParamInfo<ImportCase>& param) { return std::string(param.param.name); });

TEST_F(ConvertTest, LongLinesAreCutAt255AndTheRestShown) {
  const std::string street(250, 'x');
  const std::string csv = std::string(260, 'a') + ",s,\"" + street + "\",Oakdale 44120\n" + std::string(255, 'b') + "\n";
  const CommandRun run = Import({Put("long.csv", csv), "long", "--lines", "1,2,3+4"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Bytes("LONG.LPI"), ListBytes({{std::string(255, 'a'), "s", street + " Oakd", "", ""},
                                          {std::string(255, 'b'), "", "", "", ""}}));
  EXPECT_EQ(run.err,
            "korvan: import: row 1, column 1: cut to 255 characters; left out: \"aaaaa\"\n"
            "korvan: import: row 1, columns 3+4: cut to 255 characters; left out: \"ale 44120\"\n"
            "korvan: import: row 2, column 1: longer than the label's 35 characters (255)\n"
            "korvan: import: LONG.LPI written: 2 labels from 2 rows, with the changes above\n");
}

TEST_F(ConvertTest, StandardInputIsReadForADash) {
  const CommandRun run = Import({"-", "smith"}, "Ann Lee,4 Elm Road\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Bytes("SMITH.LPI"), "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

TEST_F(ConvertTest, TheNameFollowsTheRuleForTypedNames) {
  const std::string csv = Put("in.csv", "a\n");
  EXPECT_EQ(Import({csv, "smith"}).status, 0);
  EXPECT_TRUE(Exists("SMITH.LPI"));
  // The extension a shell completes is taken off, in any case.
  EXPECT_EQ(Import({csv, "jones.lpi"}).status, 0);
  EXPECT_TRUE(Exists("JONES.LPI"));
  EXPECT_EQ(Import({csv, "abcdefgh.LPI"}).status, 0);
  EXPECT_TRUE(Exists("ABCDEFGH.LPI"));
}

TEST_F(ConvertTest, AnExistingListIsReplacedOnlyWhenAsked) {
  Put("SMITH.LPI", "\"old\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  const std::string csv = Put("in.csv", "new\n");
  // Found without regard to case, as a typed name finds it.
  const CommandRun refused = Import({csv, "Smith"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "korvan: import: SMITH.LPI exists; give --replace to replace it\n");
  EXPECT_EQ(Bytes("SMITH.LPI"), "\"old\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  const CommandRun replaced = Import({csv, "smith", "--replace"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(Bytes("SMITH.LPI"), "\"new\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the path of a file of `csv`
  std::string csv;
  std::string err;  // "@" stands for the file's path
};

class ImportRefusalTest : public ConvertTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRefusalTest, RefusesWithStatus2AndWritesNothing) {
  const RefusalCase& c = GetParam();
  const std::string file = Put("in.csv", c.csv);
  std::vector<std::string> arguments = c.arguments;
  for (std::string& argument : arguments)
    if (const std::size_t at = argument.find('@'); at != std::string::npos) argument.replace(at, 1, file);
  std::string expected = c.err;
  if (const std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file);
  const CommandRun run = Import(arguments);
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(run.status, 2);
  for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
    EXPECT_EQ(entry.path().filename(), "in.csv");
}

const std::string kTry = "\nTry 'korvan import --help'.\n";

std::string SixtyFiveColumns() {
  std::string list = "1";
  for (int i = 0; i < 64; ++i) list += "+1";
  return list;
}
const std::string kSixtyFiveColumns = SixtyFiveColumns();

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusalTest,
    ::testing::Values(
        RefusalCase{"NoName", {"@"}, "a\n", "korvan: import: the file and the list's name are needed" + kTry},
        RefusalCase{"ThreeNames", {"@", "a", "b"}, "a\n", "korvan: import: too many names: \"b\"" + kTry},
        RefusalCase{"UnknownOption", {"@", "a", "--heder"}, "a\n", "korvan: import: unknown option \"--heder\"" + kTry},
        RefusalCase{"OptionWithoutItsValue", {"@", "a", "--lines"}, "a\n", "korvan: import: option --lines needs a value" + kTry},
        RefusalCase{"SixLines", {"@", "a", "--lines", "1,2,3,4,5,6"}, "a\n",
                    "korvan: import: --lines 1,2,3,4,5,6 names more than five lines" + kTry},
        RefusalCase{"NotAColumn", {"@", "a", "--lines", "1,2+b2"}, "a\n",
                    "korvan: import: --lines 1,2+b2: \"b2\" is not a column number or letter (a column's name needs --header); "
                    "nothing was changed\n"},
        RefusalCase{"PlusWithoutAColumn", {"@", "a", "--lines", "1++2"}, "a\n",
                    "korvan: import: --lines 1++2: a + with no column beside it" + kTry},
        RefusalCase{"TooManyColumns", {"@", "a", "--lines", kSixtyFiveColumns}, "a\n",
                    "korvan: import: --lines " + kSixtyFiveColumns + " names more than 64 columns" + kTry},
        RefusalCase{"CopiesAreForPrint", {"@", "a", "--copies", "2"}, "a\n",
                    "korvan: import: --copies is for korvan print: a list holds each label once" + kTry},
        RefusalCase{"CopiesColumnIsForPrint", {"@", "a", "--copies-column", "N"}, "a\n",
                    "korvan: import: --copies-column is for korvan print: a list holds each label once" + kTry},
        RefusalCase{"GroupsTakesNoListName", {"@", "a", "--groups"}, "a\n", "korvan: import: too many names: \"a\"" + kTry},
        RefusalCase{"AGroupAndTheGroups", {"@", "--groups", "--group", "x"}, "a\n",
                    "korvan: import: --group and --groups: give one of them" + kTry},
        RefusalCase{"AnEmptySort", {"@", "a", "--sort", ""}, "a\n", "korvan: import: --sort needs name, postcode or a column's name" + kTry},
        RefusalCase{"SortByNameOfAPlainCsv", {"@", "a", "--sort", "name"}, "Ann Lee,4 Elm Road\n",
                    "korvan: import: --sort name needs a file that says which field is the surname (a vCard file or a contact "
                    "export), and the first row of this file is no export's: give --sort with the column's name (and --header); "
                    "nothing was changed\n"},
        RefusalCase{"AnAddressOfNoKind", {"@", "a", "--address", "summer"}, "a\n",
                    "korvan: import: --address \"summer\": give home, work or pref" + kTry},
        RefusalCase{"ColumnZero", {"@", "a", "--lines", "0"}, "a\n",
                    "korvan: import: --lines 0: \"0\" is not a column number or letter" + kTry},
        RefusalCase{"LongSeparator", {"@", "a", "--separator", "::"}, "a\n",
                    "korvan: import: --separator \"::\": give one character, such as ; or tab" + kTry},
        RefusalCase{"UnknownEncoding", {"@", "a", "--encoding", "KLINGON-8"}, "a\n",
                    "korvan: import: --encoding \"KLINGON-8\": unknown character set (iconv -l lists them)" + kTry},
        RefusalCase{"NameTooLong", {"@", "abcdefghi"}, "a\n", "korvan: import: list name \"abcdefghi\": Bad file name" + kTry},
        RefusalCase{"NameWithAForbiddenCharacter", {"@", "a;b"}, "a\n", "korvan: import: list name \"a;b\": Bad file name" + kTry},
        RefusalCase{"DeviceName", {"@", "lpt1:"}, "a\n", "korvan: import: list name \"lpt1:\": Device unavailable" + kTry},
        RefusalCase{"MissingFile", {"@.missing", "a"}, "a\n", "korvan: import: cannot read @.missing: No such file or directory; nothing was changed\n"},
        RefusalCase{"NotUtf8", {"@", "a"}, "Ann,Oakdale\nZo\xEB,Caf\xE9\n",
                    "korvan: import: @: line 2: byte EB is not UTF-8 (name the file's character set with --encoding, such as "
                    "--encoding WINDOWS-1252); nothing was changed\n"},
        RefusalCase{"NotItsEncoding", {"@", "a", "--encoding", "UTF-16LE"}, "abc",
                    "korvan: import: @: line 1: the file ends inside a character; nothing was changed\n"},
        RefusalCase{"QuoteNeverClosed", {"@", "a"}, "Ann,\"4 Elm Road\nBob,PO Box 7\n",
                    "korvan: import: @: row 1, column 2: a quote opens a cell and is never closed, so the rest of the file "
                    "would be that one cell; nothing was changed\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// A header of as many columns as the first row holds whole: its last is
// found by name.
TEST_F(ConvertTest, TheLastColumnOfTheWidestHeldHeaderIsFoundByName) {
  std::string header, row;
  for (int column = 1; column <= 1024; ++column) {
    header += (column > 1 ? "," : "") + std::string("c") + std::to_string(column);
    row += (column > 1 ? "," : "") + std::string("v") + std::to_string(column);
  }
  const CommandRun run = Import({Put("wide.csv", header + "\n" + row + "\n"), "wide", "--header", "--lines", "c1,c1024"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("WIDE.LPI"), ListBytes({{"v1", "v1024", "", "", ""}}));
}

TEST_F(ConvertTest, TheGroupsOfAFileAreListedAndNothingIsWritten) {
  const std::string file =
      Put("contacts.vcf", "BEGIN:VCARD\r\nFN:Ann\r\nCATEGORIES:Friends,Choir\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nFN:Bo\r\nCATEGORIES:friends\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cy\r\nEND:VCARD\r\n");
  const CommandRun run = Import({file, "--groups"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Choir: 1 contact\nFriends: 2 contacts\n(in no group): 1 contact\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), std::filesystem::directory_iterator()), 1);
}

// What the user asked for is told and ends 0; the list holds the chosen,
// merged, sorted labels.
TEST_F(ConvertTest, AChristmasCardListIsChosenMergedAndSorted) {
  const std::string file = Put(
      "google.csv",
      "First Name,Last Name,Phonetic First Name,File As,Labels,Address 1 - Street,Address 1 - City,Address 1 - Region,"
      "Address 1 - Postal Code,Address 1 - Country\r\n"
      "Jerry,Smith,,,* myContacts ::: Christmas,4 Elm Road,Oakdale,OH,44120,\r\n"
      "Ann,Lee,,,* myContacts ::: Christmas,9 Oak Lane,Boston,MA,02134,\r\n"
      "Bo,Ek,,,* myContacts,1 Dock Rd,Oakdale,OH,44121,\r\n"
      "Beth,Smith,,,* myContacts ::: Christmas,4 Elm Road,Oakdale,OH,44120,\r\n");
  const CommandRun run =
      Import({file, "xmas", "--country", "US", "--group", "christmas", "--households", "--sort", "postcode"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "korvan: import: the first row is the header of contacts exported by Google Contacts: one label a contact, of its "
            "name, the street lines of its address, the town line as its country writes it, and the country unless it is US\n"
            "korvan: import: the address of each contact: the preferred address, else the first\n"
            "korvan: import: --group \"christmas\": 3 of 4 rows chosen\n"
            "korvan: import: rows 2 and 5 (\"Jerry Smith\", \"Beth Smith\") share an address: one label, \"Jerry & Beth Smith\"\n");
  EXPECT_EQ(Bytes("XMAS.LPI"),
            ListBytes({{"Ann Lee", "9 Oak Lane", "Boston MA 02134", "", ""}, {"Jerry & Beth Smith", "4 Elm Road", "Oakdale OH 44120", "", ""}}));
}

TEST_F(ConvertTest, ADirectoryInTheFilesPlaceIsRefused) {
  const CommandRun run = Import({directory.path().string(), "a"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: cannot read " + directory.path().string() + ": Is a directory; nothing was changed\n");
  EXPECT_FALSE(Exists("A.LPI"));
}

TEST_F(ConvertTest, HelpGoesToStandardOutput) {
  const CommandRun run = Import({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kImportUsage));
  EXPECT_EQ(run.err, "");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(CharacterCount(line), 79u) << line;
}

}  // namespace
}  // namespace korvan::testing
