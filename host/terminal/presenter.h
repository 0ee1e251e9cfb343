#pragma once
// Shows the TextScreen on a terminal through ncursesw. The presenter keeps a
// copy of what the terminal shows and hands ncurses only the cells that
// differ; pictures asked for during long output are coalesced to about 60 a
// second, by a time it is given (as the key decoder is), never reads itself.
// A terminal of 24 rows shows 24 of the picture's 25, the view following the
// cursor's row (kept whether the cursor is shown or not): rows 1 to 24 while
// it stands above row 25, rows 2 to 25 while it stands on row 25.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "console/host_interfaces.h"
#include "console/text_screen.h"
#include "host/terminal/terminal.h"

namespace korvan {

class Presenter : public Display {
 public:
  // The least time between two pictures of PresentSoon: about 60 a second.
  static constexpr std::int64_t kSoonIntervalMs = 16;
  // Milliseconds that never go back, any origin (MonotonicMs on the host).
  using Milliseconds = std::function<std::int64_t()>;

  // The terminal must have a screen (Terminal::HasScreen).
  Presenter(Terminal& terminal, Milliseconds now);

  void Present(const TextScreen& screen) override;
  void PresentSoon(const TextScreen& screen) override;
  void PresentHeld(const TextScreen& screen) override;
  void Bell() override;

  // The cells handed to ncurses so far, one count a cell drawn: what the
  // pictures cost before ncurses' own comparison.
  std::size_t CellsHanded() const { return cellsHanded_; }

  // The fewest rows that show the picture, in a view that follows the cursor.
  static constexpr int kLeastRows = kRows - 1;

  // The terminal changed size: fit the picture to it again. While it is
  // smaller than 80 x 24 a one-line notice stands in for the picture.
  void Resize();
  // The terminal's content is unknown (after a stop, a continue): the next
  // showing sends every cell.
  void Redraw();
  // The picture fits the terminal, so keys may be taken.
  bool Fits() const { return fits_; }

 private:
  struct Picture {
    std::array<Cell, kRows * kColumns> cells{};
    int row = 1;
    int column = 1;
    CursorShape shape = CursorShape::kHidden;
  };

  void Capture(const TextScreen& screen, Picture& picture) const;
  void Show();
  // Moves the terminal's lines so that picture row `top` stands on its first
  // row, keeping the rows that stay in view; the rows that come into view
  // are sent whole.
  void ShiftView(int top, int rowsShown);
  void SendRow(int row, int first, int last);
  void ShowCursor();
  void ShowNotice();
  std::uint32_t AttributesOf(std::uint8_t attribute, short& pair) const;
  void SetUpColours();

  Terminal& terminal_;
  Milliseconds now_;
  Picture wanted_;  // the picture last handed in
  // What the terminal shows, by the picture's rows. Invariant: when
  // fullRedraw_ is false, every cell of a row in view that is not stale
  // equals what the terminal shows for it, picture row r on the terminal's
  // row r - shownTop_ + 1.
  std::array<Cell, kRows * kColumns> shown_{};
  std::array<bool, kRows> stale_{};  // rows in view whose copy does not hold
  int shownTop_ = 1;  // the picture row on the terminal's first row
  bool fullRedraw_ = true;
  bool fits_ = true;
  bool havePicture_ = false;
  // PresentSoon held a picture back since the last showing.
  bool held_ = false;
  // When a picture was last shown; none yet at first.
  std::int64_t lastShownMs_ = 0;
  bool shownOnce_ = false;
  std::size_t cellsHanded_ = 0;
  int colours_ = 0;       // 16, 8 or 0 (no colour)
  bool utf8_ = true;
  // The locale can show the code's glyph (always, under UTF-8).
  std::array<bool, 256> showable_{};
  CursorShape shownShape_ = CursorShape::kHidden;
  bool cursorShown_ = true;  // the terminal's own cursor is on at start
};

}  // namespace korvan
