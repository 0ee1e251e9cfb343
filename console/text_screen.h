#pragma once
// The 25 x 80 colour text screen: cells, current colours, the cursor with its
// pending wrap, and the text region that scrolls. These rules fix the layout
// of every screen of the program, so they hold to the cell.

#include <array>
#include <cstdint>

#include "console/host_interfaces.h"
#include "console/palette.h"
#include "console/text.h"

namespace korvan {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// Column 81 means a character has just been written in column 80 and the row
// has not been left yet; the next glyph wraps first.
inline constexpr int kPendingWrap = 81;

struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Bit 7 blink, bits 4-6 background 0-7, bits 0-3 foreground 0-15.
constexpr std::uint8_t CellAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | ((background % 8) << 4) |
                                   (foreground % 16));
}

enum class CursorShape { kHidden, kUnderline, kHalfBlock };

class TextScreen {
 public:
  TextScreen();

  // Blanks the region's rows and row 25 (or writes the function-key line
  // there); cursor to the region's top row, column 1.
  void ClearScreen();
  void SetColours(int foreground, int background);
  void PlaceCursor(int row, int column);
  void WriteText(const Text& text);
  void WriteLine(const Text& text);
  void EndLine();
  void PutChar(std::uint8_t code);
  void MoveToColumn(int column);
  void SetTextRegion(int top, int bottom);
  void ResetTextRegion();

  // Stores a glyph at the cursor whatever its code (the line editor's echo
  // shows codes below 32 as glyphs); wraps first from the pending wrap.
  void PutGlyph(std::uint8_t code);

  // Puts the cursor back on a cell the caller has drawn, without the checks
  // of PlaceCursor: the line editor returns to its own cells, which may be
  // the pending-wrap column or row 25 below the region. Kept on the screen.
  void SetCursorCell(int row, int column);

  // The function-key line on row 25, switched by Ctrl+T in the line editor.
  // Switching changes no cell; the next ClearScreen draws or blanks the row.
  void SetFunctionKeyLine(bool on) { functionKeyLine_ = on; }
  bool FunctionKeyLine() const { return functionKeyLine_; }

  // Shown only while a line or field entry waits for keys.
  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape GetCursorShape() const { return cursorShape_; }

  const Cell& CellAt(int row, int column) const { return cells_[Index(row, column)]; }
  int Row() const { return row_; }
  int Column() const { return column_; }  // 1-81
  int RegionTop() const { return top_; }
  int RegionBottom() const { return bottom_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Bells sounded since the last call.
  int TakeBells() {
    int n = bells_;
    bells_ = 0;
    return n;
  }

 private:
  static std::size_t Index(int row, int column) { return static_cast<std::size_t>((row - 1) * kColumns + (column - 1)); }
  void ScrollRegion();
  void BlankRow(int row);
  void Tab();

  std::array<Cell, kRows * kColumns> cells_{};
  int foreground_ = kLightGrey;
  int background_ = kBlack;
  std::uint8_t attribute_ = CellAttribute(kLightGrey, kBlack);
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = 24;
  bool functionKeyLine_ = false;
  CursorShape cursorShape_ = CursorShape::kHidden;
  int bells_ = 0;
};

// n copies of the character (only its low 8 bits count); error 5 for n < 0.
Text RepeatChar(int count, int code);
// Sign place, digits, trailing blank: " 7 ", "-12 ".
Text NumberText(std::int16_t value);
// MM-DD-YYYY.
Text DateText(const Date& date);

}  // namespace korvan
