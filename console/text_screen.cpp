#include "console/text_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/run_time_error.h"

namespace korvan {

TextScreen::TextScreen() { cells_.fill(Cell{32, attribute_}); }

void TextScreen::BlankRow(int row) {
  std::fill_n(cells_.begin() + Index(row, 1), kColumns, Cell{32, attribute_});
}

void TextScreen::ClearScreen() {
  for (int r = top_; r <= bottom_; ++r) BlankRow(r);
  BlankRow(kRows);
  if (functionKeyLine_) {
    // Ten fields of eight columns; no function key carries a text here.
    for (int k = 1; k <= 9; ++k) cells_[Index(kRows, 1 + (k - 1) * 8)].code = static_cast<std::uint8_t>('0' + k);
    cells_[Index(kRows, 73)].code = '1';
    cells_[Index(kRows, 74)].code = '0';
  }
  row_ = top_;
  column_ = 1;
}

void TextScreen::SetColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) Raise(kIllegalFunctionCall);
  foreground_ = foreground;
  background_ = background;
  attribute_ = CellAttribute(foreground, background);
}

void TextScreen::PlaceCursor(int row, int column) {
  const bool rowInRegion = row >= top_ && row <= bottom_;
  const bool statusRow = row == kRows && !functionKeyLine_;
  if (row < 1 || !(rowInRegion || statusRow) || column < 1 || column > kColumns) Raise(kIllegalFunctionCall);
  row_ = row;
  column_ = column;
}

void TextScreen::ScrollRegion() {
  std::copy(cells_.begin() + Index(top_ + 1, 1), cells_.begin() + Index(bottom_, 1) + kColumns,
            cells_.begin() + Index(top_, 1));
  BlankRow(bottom_);
}

void TextScreen::EndLine() {
  column_ = 1;
  if (row_ == bottom_) {
    ScrollRegion();
  } else if (row_ < kRows) {
    ++row_;
  }
  // On row 25 below the region there is no row to go to: the cursor stays.
}

void TextScreen::PutGlyph(std::uint8_t code) {
  if (column_ == kPendingWrap) EndLine();
  cells_[Index(row_, column_)] = Cell{code, attribute_};
  ++column_;
}

void TextScreen::SetCursorCell(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kPendingWrap);
}

void TextScreen::Tab() {
  do {
    PutGlyph(' ');
  } while (column_ != kPendingWrap && !(column_ > 1 && column_ % 8 == 1));
}

void TextScreen::PutChar(std::uint8_t code) {
  switch (code) {
    case 7: ++bells_; break;
    case 9: Tab(); break;
    case 10:
    case 13: EndLine(); break;
    case 11: row_ = top_; column_ = 1; break;
    case 12: ClearScreen(); break;
    case 28:  // right
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ != bottom_ && row_ < kRows) {
        ++row_;
        column_ = 1;
      } else {
        column_ = kColumns;
      }
      break;
    case 29:  // left
      if (column_ > 1) {
        column_ = std::min(column_, kColumns) - 1;
      } else if (row_ != top_) {
        --row_;
        column_ = kColumns;
      }
      break;
    case 30:  // up
      if (row_ != top_) --row_;
      break;
    case 31:  // down
      // Row 25 below the region has no row under it.
      if (row_ != bottom_ && row_ < kRows) ++row_;
      break;
    default: PutGlyph(code); break;
  }
}

void TextScreen::WriteText(const Text& text) {
  // Fit rule: an item that does not fit in the rest of the row begins on the
  // next row, unless it already begins at column 1.
  const auto columnsLeft = static_cast<std::size_t>(kColumns - (column_ - 1));
  if (!text.empty() && column_ > 1 && text.size() > columnsLeft) EndLine();
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void TextScreen::WriteLine(const Text& text) {
  WriteText(text);
  EndLine();
}

void TextScreen::MoveToColumn(int column) {
  const int target = column >= 1 ? 1 + (column - 1) % kColumns : 1;
  if (column_ <= target) {
    while (column_ < target) PutChar(' ');
  } else {
    EndLine();
    for (int i = 1; i < target; ++i) PutChar(' ');
  }
}

void TextScreen::SetTextRegion(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > kRows) Raise(kIllegalFunctionCall);
  top_ = top;
  bottom_ = bottom;
  row_ = top;
  column_ = 1;
}

void TextScreen::ResetTextRegion() {
  top_ = 1;
  bottom_ = functionKeyLine_ ? kRows - 1 : kRows;
  row_ = 1;
  column_ = 1;
}

Text RepeatChar(int count, int code) {
  if (count < 0) Raise(kIllegalFunctionCall);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

Text NumberText(std::int16_t value) {
  const int v = value;
  Text text(1, v < 0 ? '-' : ' ');
  text += std::to_string(std::abs(v));
  text += ' ';
  return text;
}

Text DateText(const Date& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month % 100, date.day % 100, date.year % 10000);
  return buffer;
}

}  // namespace korvan
