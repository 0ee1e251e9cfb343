#pragma once
// Rows of cells from CSV text as spreadsheets write it: quoted or not,
// doubled quotes, separators and line breaks inside quotes, CR LF, LF or CR
// line ends, a part of the text at a time. The parsing is libcsv's; this is
// its one caller.

#include <cstddef>
#include <functional>
#include <memory>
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

// Where a quoted cell opened that the text never closed: everything after
// that opening quote ran into the one cell. Both 0 when every quote closed.
struct CsvEnd {
  std::size_t unclosedRow = 0;
  std::size_t unclosedColumn = 0;
};

// Rows handed on as soon as they end, so that a file of any length needs
// the memory of one row. Blank lines are held back until a row follows
// them: those after the last row are line ends, not rows. Each call throws
// std::bad_alloc when the parser runs out of memory.
class CsvReader {
 public:
  // `onRow` is given each row; the row is reused after it returns.
  CsvReader(const CsvFormat& format, std::function<void(const CsvRow&)> onRow);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next part of the text; a part may end anywhere, inside a cell too.
  void Feed(std::string_view text);
  // The end of the text: the last row, and whether a quote was left open.
  CsvEnd Finish();

  struct State;  // libcsv's parser and the row being read

 private:
  std::unique_ptr<State> state_;
};

// The whole text at once, for tests and small texts.
CsvTable ReadCsv(std::string_view text, const CsvFormat& format);

}  // namespace korvan
