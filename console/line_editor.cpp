#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "console/end_report.h"
#include "console/key_reading.h"

namespace korvan {
namespace {

// Characters typed while more keys wait are put in together, this many at
// most, with one redraw, so that the echo keeps up with fast typing.
constexpr std::size_t kTypeAheadGroup = 16;

// The meaning of the codes 0 to 31 when they arrive as characters: the PC
// gives them for Ctrl with a letter and for a few keys of their own
// (Backspace 8, Tab 9, Enter 13, Esc 27).
constexpr std::array<EditKey, 32> kControlKeys = {
    EditKey::kRefused,          // 0   Ctrl+2
    EditKey::kType,             // 1   Ctrl+A
    EditKey::kWordLeft,         // 2   Ctrl+B
    EditKey::kBreak,            // 3   Ctrl+C
    EditKey::kType,             // 4   Ctrl+D
    EditKey::kDeleteToEnd,      // 5   Ctrl+E
    EditKey::kWordRight,        // 6   Ctrl+F
    EditKey::kRefused,          // 7   Ctrl+G
    EditKey::kBackspace,        // 8   Backspace, Ctrl+H
    EditKey::kTab,              // 9   Tab, Ctrl+I
    EditKey::kLineFeed,         // 10  Ctrl+Enter, Ctrl+J
    EditKey::kHome,             // 11  Ctrl+K
    EditKey::kRefused,          // 12  Ctrl+L, as Ctrl+Home
    EditKey::kEnter,            // 13  Enter, Ctrl+M
    EditKey::kEnd,              // 14  Ctrl+N
    EditKey::kType,             // 15  Ctrl+O
    EditKey::kType,             // 16  Ctrl+P
    EditKey::kType,             // 17  Ctrl+Q
    EditKey::kInsert,           // 18  Ctrl+R
    EditKey::kType,             // 19  Ctrl+S
    EditKey::kFunctionKeyLine,  // 20  Ctrl+T
    EditKey::kClear,            // 21  Ctrl+U
    EditKey::kType,             // 22  Ctrl+V
    EditKey::kType,             // 23  Ctrl+W
    EditKey::kType,             // 24  Ctrl+X
    EditKey::kType,             // 25  Ctrl+Y
    EditKey::kType,             // 26  Ctrl+Z
    EditKey::kClear,            // 27  Esc
    EditKey::kRight,            // 28  Ctrl+Backslash
    EditKey::kLeft,             // 29  Ctrl+]
    EditKey::kRefused,          // 30  Ctrl+6, as Up
    EditKey::kRefused,          // 31  Ctrl+-, as Down
};

// The character 253 cannot be typed into an entry, however it was typed.
constexpr std::uint8_t kUntypable = 253;

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void Refuse(Console& console) {
  console.screen.PutChar(7);
  console.RingBells();
}

// The moves, the deletions of Ctrl+End and Esc, and Ctrl+Enter end with the
// insert mode off.
bool LeavesInsertModeOff(EditKey action) {
  switch (action) {
    case EditKey::kLeft:
    case EditKey::kRight:
    case EditKey::kHome:
    case EditKey::kEnd:
    case EditKey::kWordLeft:
    case EditKey::kWordRight:
    case EditKey::kDeleteToEnd:
    case EditKey::kClear:
    case EditKey::kLineFeed: return true;
    default: return false;
  }
}

[[noreturn]] void Break(Console& console, EditBuffer& buffer) {
  buffer.MoveTo(buffer.Contents().size());
  console.host.keys.DiscardTypeAhead();
  for (char c : Text("*Break*")) console.screen.PutChar(static_cast<std::uint8_t>(c));
  EndProgram(true);
}

}  // namespace

EditKey ClassifyKey(const Key& key) {
  switch (key.name) {
    case KeyName::kCharacter:
      if (key.code < kControlKeys.size()) return kControlKeys[key.code];
      return key.code == kUntypable ? EditKey::kIgnored : EditKey::kType;
    case KeyName::kLeft: return EditKey::kLeft;
    case KeyName::kRight: return EditKey::kRight;
    case KeyName::kHome: return EditKey::kHome;
    case KeyName::kEnd: return EditKey::kEnd;
    case KeyName::kInsert: return EditKey::kInsert;
    case KeyName::kDelete: return EditKey::kDelete;
    case KeyName::kCtrlLeft: return EditKey::kWordLeft;
    case KeyName::kCtrlRight: return EditKey::kWordRight;
    case KeyName::kCtrlEnd: return EditKey::kDeleteToEnd;
    case KeyName::kBreak: return EditKey::kBreak;
    case KeyName::kFunction:
      return key.modifier == KeyModifier::kNone ? EditKey::kFunctionKey : EditKey::kRefused;
    case KeyName::kUp:
    case KeyName::kDown:
    case KeyName::kPageUp:
    case KeyName::kPageDown:
    case KeyName::kCtrlHome:
    case KeyName::kCtrlPageUp:
    case KeyName::kCtrlPageDown:
    case KeyName::kShiftTab:
    case KeyName::kCtrlPrintScreen:
    case KeyName::kCtrl2:
    case KeyName::kAltLetter:
    case KeyName::kAltDigit: return EditKey::kRefused;
    case KeyName::kUnnamed: return EditKey::kIgnored;
  }
  return EditKey::kIgnored;
}

EditBuffer::EditBuffer(TextScreen& screen)
    : screen_(screen), startRow_(screen.Row()), startColumn_(screen.Column()) {}

EditBuffer::CellPlace EditBuffer::CellOf(std::size_t index) const {
  const int offset = startColumn_ - 1 + static_cast<int>(index);
  const int column = offset % kColumns + 1;
  // Row 25 below the region has no row after it: a wrap there returns to its
  // column 1 (the line end of the screen rules).
  if (startRow_ > screen_.RegionBottom()) return {startRow_, column};
  return {startRow_ + offset / kColumns, column};
}

EditBuffer::CellPlace EditBuffer::After(std::size_t index) const {
  if (index == 0) return {startRow_, startColumn_};
  const CellPlace last = CellOf(index - 1);
  return {last.row, last.column + 1};
}

// On the code at the edit position; past the end, where the next code would
// go, which is the pending wrap when the text fills its last row, so that a
// line end after Enter leaves no empty row.
EditBuffer::CellPlace EditBuffer::PositionCell() const {
  return position_ < text_.size() ? CellOf(position_) : After(position_);
}

int EditBuffer::CursorRow() const { return PositionCell().row; }
int EditBuffer::CursorColumn() const { return PositionCell().column; }

void EditBuffer::PlaceCursor() {
  const CellPlace cell = PositionCell();
  screen_.SetCursorCell(cell.row, cell.column);
}

void EditBuffer::Show(const Text& before) {
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(std::min(before.size(), text_.size())),
                    text_.begin())
          .first -
      before.begin());
  const std::size_t end = std::max(before.size(), text_.size());
  if (common < end) {
    const CellPlace from = After(common);
    screen_.SetCursorCell(from.row, from.column);
    for (std::size_t i = common; i < end; ++i) {
      // A wrap from the bottom row scrolls the region, and the start with it.
      if (screen_.Column() == kPendingWrap && screen_.Row() == screen_.RegionBottom()) --startRow_;
      screen_.PutGlyph(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : std::uint8_t{' '});
    }
  }
  PlaceCursor();
}

bool EditBuffer::Type(const Text& characters) {
  const std::size_t count = characters.size();
  const std::size_t length = insertMode_ ? text_.size() + count : std::max(text_.size(), position_ + count);
  if (length > kLimit) return false;
  const Text before = text_;
  if (insertMode_) {
    text_.insert(position_, characters);
  } else {
    text_.replace(position_, count, characters);
  }
  position_ += count;
  Show(before);
  return true;
}

void EditBuffer::Backspace() {
  if (text_.empty()) return;
  const Text before = text_;
  if (position_ > 0) --position_;
  if (position_ < text_.size()) text_.erase(position_, 1);
  Show(before);
}

void EditBuffer::Delete() {
  if (position_ >= text_.size()) return;
  const Text before = text_;
  text_.erase(position_, 1);
  Show(before);
}

void EditBuffer::MoveLeft() {
  if (position_ > 0) --position_;
  PlaceCursor();
}

void EditBuffer::MoveTo(std::size_t position) {
  position_ = std::min(position, text_.size());
  PlaceCursor();
}

void EditBuffer::WordLeft() {
  while (position_ > 0 && !IsWordCharacter(text_[position_ - 1])) --position_;
  while (position_ > 0 && IsWordCharacter(text_[position_ - 1])) --position_;
  PlaceCursor();
}

void EditBuffer::WordRight() {
  while (position_ < text_.size() && IsWordCharacter(text_[position_])) ++position_;
  while (position_ < text_.size() && !IsWordCharacter(text_[position_])) ++position_;
  PlaceCursor();
}

void EditBuffer::DeleteToEnd() {
  const Text before = text_;
  text_.erase(position_);
  Show(before);
}

void EditBuffer::Clear() {
  const Text before = text_;
  text_.clear();
  position_ = 0;
  Show(before);
}

Text LineEditor(Console& console) {
  TextScreen& screen = console.screen;
  KeySource& keys = console.host.keys;
  EditBuffer buffer(screen);
  std::optional<KeyEvent> fetched;  // taken while collecting type-ahead, not yet acted on
  for (;;) {
    const CursorShape shape = buffer.InsertMode() ? CursorShape::kHalfBlock : CursorShape::kUnderline;
    const Key key = fetched ? KeyOf(console, *std::exchange(fetched, std::nullopt), KeyReader::kLineEditor)
                            : WaitForKey(console, shape, KeyReader::kLineEditor);
    const EditKey action = ClassifyKey(key);
    if (LeavesInsertModeOff(action)) buffer.SetInsertMode(false);
    switch (action) {
      case EditKey::kType: {
        Text group(1, static_cast<char>(key.code));
        while (group.size() < kTypeAheadGroup && keys.KeyWaiting()) {
          const KeyEvent next = keys.NextKey();
          if (next.kind != KeyEvent::Kind::kKey || ClassifyKey(next.key) != EditKey::kType) {
            fetched = next;
            break;
          }
          group += static_cast<char>(next.key.code);
        }
        // A group that would pass the limit is refused whole, with one bell.
        if (!buffer.Type(group)) Refuse(console);
        break;
      }
      case EditKey::kEnter: return buffer.Contents();
      case EditKey::kBackspace: buffer.Backspace(); break;
      case EditKey::kDelete: buffer.Delete(); break;
      case EditKey::kLeft: buffer.MoveLeft(); break;
      case EditKey::kRight:
        if (buffer.Position() < buffer.Contents().size()) {
          buffer.MoveTo(buffer.Position() + 1);
        } else if (!buffer.Type(" ")) {
          Refuse(console);
        }
        break;
      case EditKey::kHome: buffer.MoveTo(0); break;
      case EditKey::kEnd: buffer.MoveTo(buffer.Contents().size()); break;
      case EditKey::kWordLeft: buffer.WordLeft(); break;
      case EditKey::kWordRight: buffer.WordRight(); break;
      case EditKey::kDeleteToEnd: buffer.DeleteToEnd(); break;
      case EditKey::kClear: buffer.Clear(); break;
      case EditKey::kInsert: buffer.SetInsertMode(!buffer.InsertMode()); break;
      case EditKey::kTab:
        // Each space follows the limit on its own, as a typed one does.
        for (std::size_t n = 8 - buffer.Position() % 8; n > 0; --n)
          if (!buffer.Type(" ")) Refuse(console);
        break;
      case EditKey::kBreak: Break(console, buffer);
      case EditKey::kFunctionKeyLine: screen.SetFunctionKeyLine(!screen.FunctionKeyLine()); break;
      case EditKey::kRefused: Refuse(console); break;
      case EditKey::kLineFeed:
      case EditKey::kFunctionKey:
      case EditKey::kIgnored: break;
    }
  }
}

}  // namespace korvan
