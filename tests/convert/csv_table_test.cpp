// CSV text into rows: the row numbers a spreadsheet shows,
// blank lines, line ends, and a quote never closed.

#include "convert/csv_table.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// Rows as "number:cell|cell", a blank cell as _, so a failure reads as the table.
std::vector<std::string> Shown(const CsvTable& table) {
  std::vector<std::string> rows;
  for (const CsvRow& row : table.rows) {
    std::string text = std::to_string(row.number) + ":";
    for (std::size_t i = 0; i < row.cells.size(); ++i)
      text += (i ? "|" : "") + (row.cells[i].blank ? std::string("_") : row.cells[i].text);
    rows.push_back(text);
  }
  return rows;
}

struct TableCase {
  const char* name;
  std::string csv;
  CsvFormat format;
  std::vector<std::string> rows;
};

class CsvTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CsvTableTest, GivesTheRowsASpreadsheetShows) {
  const TableCase& c = GetParam();
  const CsvTable table = ReadCsv(c.csv, c.format);
  EXPECT_EQ(Shown(table), c.rows);
  EXPECT_EQ(table.unclosedRow, 0u);
}

// As the import reads a file, a part at a time: every part may end anywhere,
// inside a quoted cell, between the CR and LF of a line end.
TEST_P(CsvTableTest, GivesTheSameRowsFedAByteAtATime) {
  const TableCase& c = GetParam();
  CsvTable table;
  CsvReader reader(c.format, [&table](const CsvRow& row) { table.rows.push_back(row); });
  for (char byte : c.csv) reader.Feed(std::string_view(&byte, 1));
  EXPECT_EQ(reader.Finish().unclosedRow, 0u);
  EXPECT_EQ(Shown(table), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvTableTest,
    ::testing::Values(
        TableCase{"CrLfWithABlankLineBetween", "a,b\r\n\r\nc\r\n", {}, {"1:a|b", "2:", "3:c"}},
        TableCase{"LfWithABlankLineBetween", "a,b\n\nc\n", {}, {"1:a|b", "2:", "3:c"}},
        TableCase{"CrAlone", "a\rb\r\rc", {}, {"1:a", "2:b", "3:", "4:c"}},
        TableCase{"BlankLinesAtTheEndAreNoRows", "a\r\n\r\n\n", {}, {"1:a"}},
        TableCase{"QuotedLineBreaksAndSeparatorsStayInTheCell", "\"x,\r\ny\",\"q\"\"r\"\n", {}, {"1:x,\r\ny|q\"r"}},
        TableCase{"EmptyCellsBlankButQuotedEmptyNot", ",\"\",\n", {}, {"1:_||_"}},
        TableCase{"SpacesKeptAroundUnquotedCells", "  PO Box 7 , b\n", {}, {"1:  PO Box 7 | b"}},
        TableCase{"SpacesTrimmedWhenAsked", "  PO Box 7 , \"b\" \n", {',', true}, {"1:PO Box 7|b"}},
        TableCase{"QuoteInsideAnUnquotedCellIsACharacter", "Bob \"Buzz\" Lee,4\n", {}, {"1:Bob \"Buzz\" Lee|4"}},
        TableCase{"Semicolons", "a;\"b;c\";d\n", {';', false}, {"1:a|b;c|d"}},
        TableCase{"TabsTrimmedOnlyOfSpaces", " a \t b\n", {'\t', true}, {"1:a|b"}},
        // Where the tab is no separator it is trimmed as a space is, and
        // kept inside the cell.
        TableCase{"TabsTrimmedAroundCommaSeparatedCells", "\t a\tb \t,\t\"c\"\t\n", {',', true}, {"1:a\tb|c"}},
        TableCase{"TabsKeptWithoutTrim", "\ta\t,b\n", {}, {"1:\ta\t|b"}},
        TableCase{"NoFinalLineEnd", "a,b", {}, {"1:a|b"}},
        TableCase{"Empty", "", {}, {}}),
    [](const ::testing::TestParamInfo<TableCase>& param) { return std::string(param.param.name); });

TEST(CsvTable, AQuoteNeverClosedIsFoundWhereItOpened) {
  const CsvTable table = ReadCsv("a,b\r\nc,\"d\r\ne,f\r\n", {});
  EXPECT_EQ(table.unclosedRow, 2u);
  EXPECT_EQ(table.unclosedColumn, 2u);
  // A quote closed at the very end is no fault.
  EXPECT_EQ(ReadCsv("a,\"b\"", {}).unclosedRow, 0u);
  EXPECT_EQ(ReadCsv("\"a\"\"", {}).unclosedRow, 1u);
}

}  // namespace
}  // namespace korvan
