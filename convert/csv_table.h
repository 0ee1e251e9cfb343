#pragma once
// Rows of cells from CSV text as spreadsheets write it: quoted or not,
// doubled quotes, separators and line breaks inside quotes, CR LF, LF or CR
// line ends, a part of the text at a time. Only the cells asked for are
// held, each only up to a bound, so that a file of any shape needs the
// memory of those few cells: a line of a hundred megabytes, or of ten
// million separators, costs no more than a short one.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct CsvCell {
  std::size_t column = 0;  // 1-based
  // UTF-8 as written, up to the reader's bound of characters.
  std::string text;
  // Characters after `text` that were not held.
  std::size_t charactersLeftOut = 0;
  // Nothing at all was written for the cell, not even quotes (the middle
  // of ",,"). An empty quoted value ("") is an empty text on purpose.
  bool blank = false;
};

struct CsvRow {
  // 1-based, counting every line of the file that starts a row, blank lines
  // included, so that it is the row number the spreadsheet showed.
  std::size_t number = 0;
  std::size_t columns = 0;     // cells in the row, held or not; 0 for a blank line
  std::vector<CsvCell> cells;  // the held cells, in column order
  bool empty = true;           // a blank line, or a row of blank cells only (",,,,")
  // Columns not held whose cells hold something: the first few of them,
  // and how many there are in all.
  std::vector<std::size_t> otherFilled;
  std::size_t otherFilledCount = 0;
  // Some cell holds a semicolon or a tab that does not separate cells.
  bool otherSeparatorSeen = false;

  bool Empty() const { return empty; }
  // The held cell of a column, or null when it is not held or the row has none.
  const CsvCell* Cell(std::size_t column) const;
};

struct CsvFormat {
  char separator = ',';
  // Spaces (and tabs, unless tabs separate) around unquoted cells are
  // dropped, and may stand between a closing quote and the separator.
  // Otherwise every character of an unquoted cell is kept, as RFC 4180 has it.
  bool trimSpaces = false;
  // Characters of a cell held at most (room for a 255-character line and
  // the accents that may combine into it); the rest is counted, not held.
  std::size_t cellCharacters = 300;
};

// Where a quoted cell opened that the text never closed: everything after
// that opening quote ran into the one cell. Both 0 when every quote closed.
struct CsvEnd {
  std::size_t unclosedRow = 0;
  std::size_t unclosedColumn = 0;
};

struct CsvTable {
  // Blank lines after the last row are line ends, not rows: they are left out.
  std::vector<CsvRow> rows;
  std::size_t unclosedRow = 0;
  std::size_t unclosedColumn = 0;
};

// Rows handed on as soon as they end. Blank lines are held back (counted)
// until a row follows them: those after the last row are line ends, not rows.
// A quote inside an unquoted cell (Bob "Buzz" Lee) is an ordinary
// character; text after the closing quote of a quoted cell goes on the
// cell up to the separator.
class CsvReader {
 public:
  // Cells of every column up to this one are held unless Hold() says otherwise.
  static constexpr std::size_t kHeldColumnsAtFirst = 1024;
  // Columns told in CsvRow::otherFilled at most.
  static constexpr std::size_t kOtherFilledTold = 10;

  // `onRow` is given each row; the row is reused after it returns, and may
  // call Hold() for the rows after it.
  CsvReader(const CsvFormat& format, std::function<void(const CsvRow&)> onRow);

  // The columns (1-based, ascending) whose cells the rows to come hold,
  // and every column up to `allUpTo` besides.
  void Hold(std::vector<std::size_t> columns, std::size_t allUpTo = 0);

  // The next part of the text; a part may end anywhere, inside a cell too.
  void Feed(std::string_view text);
  // The end of the text: the last row, and whether a quote was left open.
  CsvEnd Finish();

 private:
  enum class State { kCellStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterQuoted };

  bool IsSpace(char c) const;
  bool Held(std::size_t column) const;
  void BeginCell();
  void Append(char c);
  void HoldBlank(char c);
  void AppendSpaces();
  void EndCell();
  void EndRow();
  void BlankLine();

  CsvFormat format_;
  std::function<void(const CsvRow&)> onRow_;
  std::vector<std::size_t> held_;
  std::size_t heldAllUpTo_ = kHeldColumnsAtFirst;

  State state_ = State::kCellStart;
  CsvRow row_;
  CsvRow blankRow_;
  std::size_t rowsSeen_ = 0;
  std::size_t blankLinesHeld_ = 0;
  bool rowStarted_ = false;   // a cell of this row has begun
  bool lastWasCr_ = false;    // the last character ended a row with CR
  // The cell being read.
  bool cellBegun_ = false;
  bool cellHeld_ = false;
  bool cellQuoted_ = false;
  bool cellFilled_ = false;   // any character (or quotes) written for it
  std::size_t cellCharacters_ = 0;  // characters of it held
  // Trimmed blanks that stay if text follows: as they were, then how many
  // more beyond what a cell keeps.
  std::string pendingBlanks_;
  std::size_t pendingBeyond_ = 0;
  CsvCell cell_;
};

// The whole text at once, for tests and small texts.
CsvTable ReadCsv(std::string_view text, const CsvFormat& format);

}  // namespace korvan
