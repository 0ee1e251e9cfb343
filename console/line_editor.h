#pragma once
// The line editor behind the field and line entries: what each key means, and
// the edit buffer with its echo on the screen.

#include <cstddef>

#include "console/console.h"
#include "console/key.h"
#include "console/text.h"
#include "console/text_screen.h"

namespace korvan {

// What a key does in the line editor.
enum class EditKey {
  kType,             // a character typed at the edit position
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,            // at the end of the text it types a space
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,      // Ctrl+End
  kClear,            // Esc, Ctrl+U
  kInsert,           // switches the insert mode
  kTab,
  kBreak,            // Ctrl+C, Ctrl+Break
  kLineFeed,         // Ctrl+Enter: nothing but the insert mode off
  kFunctionKey,      // F1 to F12 alone: nothing
  kFunctionKeyLine,  // Ctrl+T
  kRefused,          // the bell
  kIgnored,          // not taken at all, also by the single-key read
};

EditKey ClassifyKey(const Key& key);

// The text being edited (0 to 255 codes), the edit position and the insert
// mode, shown from the cell where the entry began. Every change redraws from
// the first changed position, blanks the cells a shorter text left, and puts
// the cursor on the cell of the edit position.
//
// Precondition: the text region is taller than the five rows a full text can
// span, so the cells of the text never scroll out of the region.
class EditBuffer {
 public:
  static constexpr std::size_t kLimit = 255;

  // Begins at the cursor, which may stand in the pending-wrap column.
  explicit EditBuffer(TextScreen& screen);

  const Text& Contents() const { return text_; }
  std::size_t Position() const { return position_; }
  bool InsertMode() const { return insertMode_; }
  // The cell the cursor is shown on for the edit position.
  int CursorRow() const;
  int CursorColumn() const;

  // Types the characters at the edit position as one group with one redraw.
  // False, and nothing typed, when the text would pass the limit.
  bool Type(const Text& characters);
  void Backspace();
  void Delete();
  void MoveLeft();
  void MoveTo(std::size_t position);
  void WordLeft();
  void WordRight();
  void DeleteToEnd();
  void Clear();
  void SetInsertMode(bool on) { insertMode_ = on; }

 private:
  struct CellPlace {
    int row;
    int column;  // 1-81; 81 is the pending wrap after column 80
  };
  // The cell that shows the code at `index` (index < length drawn).
  CellPlace CellOf(std::size_t index) const;
  // Where the cursor stands once the codes before `index` are drawn.
  CellPlace After(std::size_t index) const;
  CellPlace PositionCell() const;
  // Redraws what changed from `before` to the text now, then places the cursor.
  void Show(const Text& before);
  void PlaceCursor();

  TextScreen& screen_;
  Text text_;
  std::size_t position_ = 0;
  bool insertMode_ = false;
  // The cell of the entry's start; its row moves up when the echo scrolls.
  int startRow_;
  int startColumn_;
};

// Edits one line from the cursor until Enter and returns its text (0 to 255
// codes); the cursor is left on the cell of the edit position at Enter, so
// output goes on from there. Ctrl+C and Ctrl+Break end the program with
// "*Break*" and the key wait. At the end of redirected input it raises 62
// the first time and ends the program after that; a terminate request ends
// it with 128 + the signal.
Text LineEditor(Console& console);

}  // namespace korvan
