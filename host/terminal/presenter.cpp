#include "host/terminal/presenter.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "codepage/cp437.h"

namespace korvan {
namespace {

constexpr const char kSmallNotice[] = "Korvan needs a terminal of at least 80 x 24; please enlarge this one.";

// The DOS palette counts blue as bit 0 and red as bit 2; ANSI terminals the
// other way round. Green and the bright bit stand where they are.
constexpr short TerminalColour(int dos) {
  return static_cast<short>(((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2) | (dos & 8));
}

// Pairs are numbered from 0 to COLOR_PAIRS - 1, pair 0 being white on black
// (see SetUpColours): the usual eight-colour entry (xterm, screen, linux:
// pairs#64) has room for the 64 combinations only with pair 0 one of them.
// So the others are numbered around it.
constexpr short PairNumber(int foreground, int background, int colours) {
  return static_cast<short>((foreground ^ (colours - 1)) * 8 + background);
}

// Where the locale cannot show a glyph, the terminal's line-drawing set
// stands in for the shades, blocks and lines; anything else shows as '?'.
chtype AlternateGlyph(std::uint8_t code) {
  switch (code) {
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: case 220: case 221: case 222: case 223: return ACS_BLOCK;
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 218: case 201: return ACS_ULCORNER;
    case 191: case 187: return ACS_URCORNER;
    case 192: case 200: return ACS_LLCORNER;
    case 217: case 188: return ACS_LRCORNER;
    case 197: case 206: return ACS_PLUS;
    case 195: case 204: return ACS_LTEE;
    case 180: case 185: return ACS_RTEE;
    case 194: case 203: return ACS_TTEE;
    case 193: case 202: return ACS_BTEE;
    case 248: return ACS_DEGREE;
    case 241: return ACS_PLMINUS;
    case 24: return ACS_UARROW;
    case 25: return ACS_DARROW;
    case 26: case 16: return ACS_RARROW;
    case 27: case 17: return ACS_LARROW;
    case 254: case 7: return ACS_BULLET;
    default: return '?';
  }
}

// The PC's sixteen text colours as X colour specifications: on the PC the
// cursor is drawn in the colour of the text of its cell, so it shows on any
// background that the text itself shows on.
constexpr const char* kCursorColours[16] = {
    "rgb:00/00/00", "rgb:00/00/aa", "rgb:00/aa/00", "rgb:00/aa/aa", "rgb:aa/00/00", "rgb:aa/00/aa",
    "rgb:aa/55/00", "rgb:aa/aa/aa", "rgb:55/55/55", "rgb:55/55/ff", "rgb:55/ff/55", "rgb:55/ff/ff",
    "rgb:ff/55/55", "rgb:ff/55/ff", "rgb:ff/ff/55", "rgb:ff/ff/ff",
};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool LocaleCanShow(char32_t character) {
  if (character < 0x80) return true;
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buffer, static_cast<wchar_t>(character), &state) != static_cast<std::size_t>(-1);
}

}  // namespace

Presenter::Presenter(Terminal& terminal, Milliseconds now) : terminal_(terminal), now_(std::move(now)) {
  set_term(terminal_.Screen());
  utf8_ = LocaleIsUtf8();
  for (int code = 0; code < 256; ++code) {
    showable_[static_cast<std::size_t>(code)] =
        utf8_ || LocaleCanShow(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  SetUpColours();
  fits_ = LINES >= kLeastRows && COLS >= kColumns;
}

void Presenter::SetUpColours() {
  colours_ = 0;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > PairNumber(0, 7, 16)) {
    colours_ = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS > PairNumber(0, 7, 8)) {
    colours_ = 8;
  } else {
    return;
  }
  for (int foreground = 0; foreground < colours_; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const short pair = PairNumber(foreground, background, colours_);
      if (pair != 0) init_pair(pair, TerminalColour(foreground), TerminalColour(background));
    }
  }
  // Pair 0 is white on black, the program's usual colours: ncurses returns to
  // pair 0 after every update, so text in those colours, a typed character's
  // echo above all, costs no colour change before or after it. It is also
  // the blank around a picture smaller than the terminal: blank black. (A
  // background with a pair of its own would colour every pair-0 cell.)
  assume_default_colors(TerminalColour(colours_ - 1), TerminalColour(0));
  bkgdset(static_cast<chtype>(' '));
}

std::uint32_t Presenter::AttributesOf(std::uint8_t attribute, short& pair) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::uint32_t attributes = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
  switch (colours_) {
    case 16:
      pair = PairNumber(foreground, background, colours_);
      break;
    case 8:
      // Eight colours: the bright half of the palette is bold.
      pair = PairNumber(foreground & 7, background, colours_);
      if ((foreground & 8) != 0) attributes |= A_BOLD;
      break;
    default:
      // No colour: bright is bold and a lit background is reverse video.
      pair = 0;
      if ((foreground & 8) != 0) attributes |= A_BOLD;
      if (background != 0) attributes |= A_REVERSE;
      break;
  }
  return attributes;
}

void Presenter::Capture(const TextScreen& screen, Picture& picture) const {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      picture.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = screen.CellAt(row, column);
    }
  }
  picture.row = screen.Row();
  picture.column = std::min(screen.Column(), kColumns);  // pending wrap shows at column 80
  picture.shape = screen.GetCursorShape();
}

void Presenter::Present(const TextScreen& screen) {
  Capture(screen, wanted_);
  havePicture_ = true;
  Show();
}

void Presenter::PresentSoon(const TextScreen& screen) {
  if (shownOnce_ && now_() - lastShownMs_ < kSoonIntervalMs) {
    held_ = true;
    return;
  }
  Present(screen);
}

void Presenter::PresentHeld(const TextScreen& screen) {
  if (held_) Present(screen);
}

void Presenter::Bell() {
  set_term(terminal_.Screen());
  beep();
}

void Presenter::SendRow(int row, int first, int last) {
  const int line = row - shownTop_;
  for (int column = first; column <= last; ++column) {
    const std::size_t index = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
    const Cell cell = wanted_.cells[index];
    short pair = 0;
    const std::uint32_t attributes = AttributesOf(cell.attribute, pair);
    if (showable_[cell.code]) {
      const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.code)), L'\0'};
      cchar_t character;
      setcchar(&character, glyph, static_cast<attr_t>(attributes), pair, nullptr);
      mvadd_wch(line, column - 1, &character);
    } else {
      mvaddch(line, column - 1, AlternateGlyph(cell.code) | attributes | COLOR_PAIR(pair));
    }
    shown_[index] = cell;
  }
  stale_[static_cast<std::size_t>(row - 1)] = false;
  cellsHanded_ += static_cast<std::size_t>(last - first + 1);
}

void Presenter::ShiftView(int top, int rowsShown) {
  const int by = top - shownTop_;  // > 0: the lines move up
  // ncurses scrolls its copy of the window; the update then finds the lines
  // moved (its hash of each line against what the terminal shows) and
  // scrolls the terminal too, a line feed at the bottom or a reverse index
  // at the top, rather than writing every row anew. Scrolling is allowed
  // for this shift only, so that a cell written in the bottom right corner
  // never scrolls the window.
  scrollok(stdscr, TRUE);
  wscrl(stdscr, by);
  scrollok(stdscr, FALSE);
  shownTop_ = top;
  const int entering = std::min(std::abs(by), rowsShown);
  for (int i = 0; i < entering; ++i) {
    const int row = by > 0 ? top + rowsShown - 1 - i : top + i;
    stale_[static_cast<std::size_t>(row - 1)] = true;
  }
}

void Presenter::Show() {
  set_term(terminal_.Screen());
  lastShownMs_ = now_();
  shownOnce_ = true;
  held_ = false;
  if (!fits_) {
    ShowNotice();
    return;
  }
  const int rowsShown = std::min(LINES, kRows);
  // The view follows the cursor: the least shift that keeps its row shown.
  const int top = std::max(1, wanted_.row - rowsShown + 1);
  if (fullRedraw_) {
    erase();
    clearok(curscr, TRUE);
    shownTop_ = top;
  } else if (top != shownTop_) {
    ShiftView(top, rowsShown);
  }
  for (int row = top; row < top + rowsShown; ++row) {
    const std::size_t start = static_cast<std::size_t>((row - 1) * kColumns);
    int first = 1;
    int last = kColumns;
    if (!fullRedraw_ && !stale_[static_cast<std::size_t>(row - 1)]) {
      // The damaged range of the row: from its first to its last changed cell.
      while (first <= kColumns && wanted_.cells[start + static_cast<std::size_t>(first - 1)] ==
                                      shown_[start + static_cast<std::size_t>(first - 1)]) {
        ++first;
      }
      if (first > kColumns) continue;
      while (wanted_.cells[start + static_cast<std::size_t>(last - 1)] ==
             shown_[start + static_cast<std::size_t>(last - 1)]) {
        --last;
      }
    }
    SendRow(row, first, last);
  }
  fullRedraw_ = false;
  ShowCursor();
  wnoutrefresh(stdscr);
  doupdate();
}

void Presenter::ShowCursor() {
  if (wanted_.shape == CursorShape::kHidden) {
    // Left where drawing ends, so an unchanged picture moves nothing.
    leaveok(stdscr, TRUE);
    if (cursorShown_) curs_set(0);
    cursorShown_ = false;
    return;
  }
  leaveok(stdscr, FALSE);
  move(wanted_.row - shownTop_, wanted_.column - 1);
  // Without colours the text has the terminal's own, and so does the cursor.
  if (colours_ != 0 && terminal_.HasCursorColour()) {
    const Cell& cell = wanted_.cells[static_cast<std::size_t>((wanted_.row - 1) * kColumns + wanted_.column - 1)];
    terminal_.SetCursorColour(kCursorColours[cell.attribute & 0x0F]);
  }
  const bool underline = wanted_.shape == CursorShape::kUnderline;
  if (terminal_.HasCursorShapes()) {
    if (!cursorShown_) curs_set(1);
    // DECSCUSR: 3 blinking underline; 1 blinking block, the nearest to the
    // PC's half block with insert on.
    terminal_.SetCursorShape(underline ? 3 : 1);
  } else if (!cursorShown_ || shownShape_ != wanted_.shape) {
    curs_set(underline ? 1 : 2);
  }
  cursorShown_ = true;
  shownShape_ = wanted_.shape;
}

void Presenter::ShowNotice() {
  // On a terminal cleared whole: what a shrunk window still shows is not
  // what ncurses believes (tmux and libvterm move the lines of a window cut
  // below the cursor up into its history), so blanking only the cells ncurses
  // knows of would leave pieces of the picture beside the notice.
  clear();
  mvaddnstr(0, 0, kSmallNotice, std::max(COLS, 1));
  leaveok(stdscr, TRUE);
  curs_set(0);
  cursorShown_ = false;
  wnoutrefresh(stdscr);
  doupdate();
  fullRedraw_ = true;
}

void Presenter::Resize() {
  set_term(terminal_.Screen());
  struct winsize size {};
  if (ioctl(terminal_.Options().outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  fits_ = LINES >= kLeastRows && COLS >= kColumns;
  fullRedraw_ = true;
  if (havePicture_ || !fits_) Show();
}

void Presenter::Redraw() {
  fullRedraw_ = true;
  cursorShown_ = true;  // unknown: hide or show it anew
  if (havePicture_) Show();
}

}  // namespace korvan
