// The CSV reader over arbitrary text.
//
// Properties: the text read whole and read in two parts split anywhere
// gives the same rows; rows are numbered upwards; a row's held cells come
// in column order, each at most the bound of characters, none past the
// row's column count; and the held cells of the rows, written again as CSV
// with every cell quoted, read back to the same texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/csv_table.h"
#include "convert/import_reports.h"
#include "fuzz/fed_in_parts.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

std::string Shown(const CsvTable& table) {
  std::string text = std::to_string(table.unclosedRow) + "/" + std::to_string(table.unclosedColumn);
  for (const CsvRow& row : table.rows) {
    text += "\n" + std::to_string(row.number) + "#" + std::to_string(row.columns) + (row.Empty() ? "e" : "");
    for (const CsvCell& cell : row.cells)
      text += "|" + std::to_string(cell.column) + (cell.blank ? "_" : "") + cell.text + "+" + std::to_string(cell.charactersLeftOut);
  }
  return text;
}

CsvTable ReadSplit(const std::string& text, const CsvFormat& format, std::size_t split) {
  CsvTable table;
  CsvReader reader(format, [&table](const CsvRow& row) { table.rows.push_back(row); });
  fuzz::FeedInTwo(text, split, [&reader](std::string_view part) { reader.Feed(part); });
  const CsvEnd end = reader.Finish();
  table.unclosedRow = end.unclosedRow;
  table.unclosedColumn = end.unclosedColumn;
  return table;
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  const std::uint8_t choice = in.Next();
  CsvFormat format;
  format.separator = "\t;,|"[choice & 3];
  format.trimSpaces = (choice & 4) != 0;
  format.cellCharacters = (choice & 8) != 0 ? 300 : 3;
  const std::string text = in.Rest();
  const CsvTable whole = ReadSplit(text, format, text.size());
  const CsvTable split = ReadSplit(text, format, fuzz::SplitPoint(choice, text.size()));
  KORVAN_CHECK(Shown(whole) == Shown(split), "the same rows wherever the text is split");
  std::size_t last = 0;
  std::string again;
  for (const CsvRow& row : whole.rows) {
    KORVAN_CHECK(row.number > last, "rows are numbered upwards");
    last = row.number;
    std::size_t column = 0;
    for (const CsvCell& cell : row.cells) {
      KORVAN_CHECK(cell.column > column && cell.column <= row.columns, "held cells come in column order within the row");
      column = cell.column;
      KORVAN_CHECK(CharacterCount(cell.text) <= format.cellCharacters, "a cell is held only up to its bound");
    }
    // The row again, every cell quoted, the held texts only.
    if (row.cells.empty()) continue;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      if (i > 0) again += format.separator;
      again += '"';
      for (char c : row.cells[i].text) again += c == '"' ? std::string("\"\"") : std::string(1, c);
      again += '"';
    }
    again += "\r\n";
  }
  if (whole.unclosedRow == 0) {
    const CsvTable back = ReadCsv(again, CsvFormat{format.separator, false, format.cellCharacters});
    std::size_t row = 0;
    for (const CsvRow& original : whole.rows) {
      if (original.cells.empty()) continue;
      KORVAN_CHECK(row < back.rows.size(), "every row with cells reads back");
      const CsvRow& read = back.rows[row++];
      KORVAN_CHECK(read.cells.size() == original.cells.size(), "a row read back has its cells");
      for (std::size_t i = 0; i < read.cells.size(); ++i)
        KORVAN_CHECK(read.cells[i].text == original.cells[i].text, "a cell written in quotes reads back as itself");
    }
  }
  return 0;
}
