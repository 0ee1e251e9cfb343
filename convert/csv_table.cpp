#include "convert/csv_table.h"

#include <algorithm>
#include <utility>

namespace korvan {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

const CsvCell* CsvRow::Cell(std::size_t column) const {
  const auto found = std::lower_bound(cells.begin(), cells.end(), column,
                                      [](const CsvCell& cell, std::size_t c) { return cell.column < c; });
  return found != cells.end() && found->column == column ? &*found : nullptr;
}

CsvReader::CsvReader(const CsvFormat& format, std::function<void(const CsvRow&)> onRow)
    : format_(format), onRow_(std::move(onRow)) {}

void CsvReader::Hold(std::vector<std::size_t> columns, std::size_t allUpTo) {
  held_ = std::move(columns);
  heldAllUpTo_ = allUpTo;
}

bool CsvReader::IsSpace(char c) const {
  return format_.trimSpaces && (c == ' ' || (c == '\t' && format_.separator != '\t'));
}

bool CsvReader::Held(std::size_t column) const {
  return column <= heldAllUpTo_ || std::binary_search(held_.begin(), held_.end(), column);
}

void CsvReader::BeginCell() {
  if (cellBegun_) return;
  cellBegun_ = true;
  rowStarted_ = true;
  ++row_.columns;
  cellHeld_ = Held(row_.columns);
  cellQuoted_ = false;
  cellFilled_ = false;
  pendingBlanks_.clear();
  pendingBeyond_ = 0;
  cellCharacters_ = 0;
  cell_.column = row_.columns;
  cell_.text.clear();
  cell_.charactersLeftOut = 0;
}

void CsvReader::Append(char c) {
  cellFilled_ = true;
  if ((c == ';' || c == '\t') && c != format_.separator) row_.otherSeparatorSeen = true;
  if (!cellHeld_) return;
  // Whole characters only: a continuation byte goes with the character it
  // continues, held or not.
  const bool starts = StartsCharacter(c);
  if (cell_.charactersLeftOut == 0 && (!starts || cellCharacters_ < format_.cellCharacters)) {
    cell_.text += c;
    if (starts) ++cellCharacters_;
  } else if (starts) {
    ++cell_.charactersLeftOut;
  }
}

void CsvReader::HoldBlank(char c) {
  // Held as they are, spaces and tabs, so that those text follows stay
  // what they were; past what a cell can keep, counted only, as the cell
  // leaves them out then all the same.
  if (pendingBlanks_.size() <= format_.cellCharacters) {
    pendingBlanks_ += c;
  } else {
    ++pendingBeyond_;
  }
}

void CsvReader::AppendSpaces() {
  for (const char blank : pendingBlanks_) Append(blank);
  for (; pendingBeyond_ > 0; --pendingBeyond_) Append(' ');
  pendingBlanks_.clear();
}

void CsvReader::EndCell() {
  BeginCell();
  pendingBlanks_.clear();  // trailing blanks of a trimmed cell
  pendingBeyond_ = 0;
  const bool blank = !cellQuoted_ && !cellFilled_;
  if (!blank) row_.empty = false;
  if (cellHeld_) {
    cell_.blank = blank;
    row_.cells.push_back(std::move(cell_));
    cell_ = CsvCell{};
  } else if (!blank) {
    if (row_.otherFilled.size() < kOtherFilledTold) row_.otherFilled.push_back(row_.columns);
    ++row_.otherFilledCount;
  }
  cellBegun_ = false;
  state_ = State::kCellStart;
}

void CsvReader::BlankLine() {
  ++rowsSeen_;
  ++blankLinesHeld_;
}

void CsvReader::EndRow() {
  ++rowsSeen_;
  // The blank lines before this row are rows after all.
  for (; blankLinesHeld_ > 0; --blankLinesHeld_) {
    blankRow_.number = rowsSeen_ - blankLinesHeld_;
    onRow_(blankRow_);
  }
  row_.number = rowsSeen_;
  onRow_(row_);
  row_ = CsvRow{};
  rowStarted_ = false;
  state_ = State::kCellStart;
}

void CsvReader::Feed(std::string_view text) {
  for (const char c : text) {
    const bool secondHalfOfCrLf = lastWasCr_ && c == '\n';
    lastWasCr_ = false;
    switch (state_) {
      case State::kCellStart:
        if (secondHalfOfCrLf && !rowStarted_) break;
        if (c == format_.separator) {
          EndCell();
        } else if (IsLineEnd(c)) {
          lastWasCr_ = c == '\r';
          if (rowStarted_) {
            EndCell();
            EndRow();
          } else {
            BlankLine();
          }
        } else if (IsSpace(c)) {
          BeginCell();  // a row of spaces alone is a row of one blank cell
        } else if (c == '"') {
          BeginCell();
          cellQuoted_ = true;
          state_ = State::kQuoted;
        } else {
          BeginCell();
          Append(c);
          state_ = State::kUnquoted;
        }
        break;
      case State::kQuoteInQuoted:
        // Two quotes are one in the text; one alone closed the quotes, and
        // what follows it is read as after a closing quote.
        if (c == '"') {
          Append('"');
          state_ = State::kQuoted;
          break;
        }
        state_ = State::kAfterQuoted;
        [[fallthrough]];
      case State::kUnquoted:
      case State::kAfterQuoted:
        if (c == format_.separator) {
          EndCell();
        } else if (IsLineEnd(c)) {
          lastWasCr_ = c == '\r';
          EndCell();
          EndRow();
        } else if (IsSpace(c)) {
          HoldBlank(c);
        } else {
          AppendSpaces();
          Append(c);
        }
        break;
      case State::kQuoted:
        if (c == '"') {
          state_ = State::kQuoteInQuoted;
        } else {
          Append(c);
        }
        break;

    }
  }
}

CsvEnd CsvReader::Finish() {
  CsvEnd end;
  if (state_ == State::kQuoted) {
    end.unclosedRow = rowsSeen_ + 1;
    end.unclosedColumn = row_.columns;
    return end;
  }
  if (rowStarted_) {
    EndCell();
    EndRow();
  }
  return end;
}

CsvTable ReadCsv(std::string_view text, const CsvFormat& format) {
  CsvTable table;
  CsvReader reader(format, [&table](const CsvRow& row) { table.rows.push_back(row); });
  reader.Feed(text);
  const CsvEnd end = reader.Finish();
  table.unclosedRow = end.unclosedRow;
  table.unclosedColumn = end.unclosedColumn;
  return table;
}

}  // namespace korvan
