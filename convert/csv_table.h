#pragma once
// Rows of cells from CSV text as spreadsheets write it: quoted or not,
// doubled quotes, separators and line breaks inside quotes, CR LF, LF or CR
// line ends. The parsing is libcsv's; this is its one caller.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct CsvCell {
  std::string text;
  // Nothing at all was written for the cell, not even quotes (the middle
  // of ",,"). An empty quoted value ("") is an empty text on purpose.
  bool blank = false;
};

struct CsvRow {
  // 1-based, counting every line of the file that starts a row, blank lines
  // included, so that it is the row number the spreadsheet showed.
  std::size_t number = 0;
  std::vector<CsvCell> cells;  // none for a blank line

  // A blank line, or a row of blank cells only (",,,,").
  bool Empty() const;
};

struct CsvFormat {
  char separator = ',';
  // Spaces (and tabs, unless tabs separate) around unquoted cells are
  // dropped, and may stand between a closing quote and the separator.
  // Otherwise every character of an unquoted cell is kept, as RFC 4180 has it.
  bool trimSpaces = false;
};

struct CsvTable {
  // Blank lines after the last row are line ends, not rows: they are left out.
  std::vector<CsvRow> rows;
  // The text ended inside a quoted cell, which began at this row and column
  // (both 0 when every quote was closed). Everything after that opening
  // quote ran into the one cell, so the table is not to be used.
  std::size_t unclosedRow = 0;
  std::size_t unclosedColumn = 0;
};

// Throws std::bad_alloc when the parser runs out of memory.
CsvTable ReadCsv(std::string_view text, const CsvFormat& format);

}  // namespace korvan
