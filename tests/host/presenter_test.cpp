// The presenter through a real pseudo-terminal whose output is fed into
// libvterm: glyphs, colours, blink and cursor as a terminal shows them, and
// no bytes at all for a picture that did not change.

#include "host/terminal/presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/text_screen.h"
#include "host/process/monotonic_time.h"
#include "host/terminal/terminal.h"

namespace korvan {
namespace {

class PresenterTest : public ::testing::Test {
 protected:
  explicit PresenterTest(int rows = 25) : rows_(rows) {}

  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    TerminalOptions options;
    options.inFd = slave_;
    options.outFd = slave_;
    options.keyboard = false;
    options.type = "xterm-256color";
    ASSERT_TRUE(terminal_.Start(options));
    vterm_ = vterm_new(rows_, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    vterm_state_ = vterm_obtain_state(vterm_);
  }
  void TearDown() override {
    terminal_.Restore();
    Drain();
    if (vterm_ != nullptr) vterm_free(vterm_);
    close(slave_);
    close(master_);
  }

  // Everything the presenter has sent so far, also fed into the terminal.
  std::string Drain() {
    std::string bytes;
    char buffer[8192];
    struct pollfd input = {master_, POLLIN, 0};
    while (poll(&input, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
    return bytes;
  }

  VTermScreenCell CellAt(int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  static int Index(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
  }

  // The window takes a new size, as a terminal's user gives it: the
  // presenter is told of it by the caller, as SIGWINCH would.
  void ResizeTo(int rows) {
    rows_ = rows;
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    vterm_set_size(vterm_, rows, 80);
  }

  // The terminal's row as text, trailing blanks removed.
  std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      const char32_t glyph = CellAt(row, column).chars[0];
      text += glyph == 0 ? ' ' : static_cast<char>(glyph);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  int rows_;
  int master_ = -1;
  int slave_ = -1;
  Terminal terminal_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* vterm_state_ = nullptr;
};

TEST_F(PresenterTest, CellsShowTheirGlyphAndColours) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  screen.ClearScreen();
  screen.SetColours(15, 0);
  screen.PutChar(177);  // 1,1: shade, white on black
  screen.SetColours(14, 0);
  screen.WriteText("Y");  // 1,2: yellow on black
  screen.SetColours(31, 4);
  screen.WriteText("B");  // 1,3: blinking white on red
  screen.SetColours(0, 15);
  screen.WriteText(" ");  // 1,4: background 15 shows as light grey
  screen.SetColours(1, 0);
  screen.PutChar(255);  // 1,5: blue no-break space
  screen.PlaceCursor(3, 1);
  presenter.Present(screen);
  Drain();

  struct Want {
    int column;
    char32_t glyph;
    int foreground;  // terminal palette index: blue and red swapped
    int background;
    bool blink;
  };
  const Want wants[] = {
      {1, U'▒', 15, 0, false}, {2, U'Y', 11, 0, false}, {3, U'B', 15, 1, true},
      {4, U' ', -2, 7, false}, {5, U'\u00A0', 4, 0, false}, {6, U' ', -2, 0, false},
  };
  for (const Want& want : wants) {
    SCOPED_TRACE("column " + std::to_string(want.column));
    const VTermScreenCell cell = CellAt(1, want.column);
    EXPECT_EQ(static_cast<char32_t>(cell.chars[0] == 0 ? U' ' : cell.chars[0]), want.glyph);
    if (want.foreground != -2) {
      EXPECT_EQ(Index(cell.fg), want.foreground);
    }
    EXPECT_EQ(Index(cell.bg), want.background);
    EXPECT_EQ(cell.attrs.blink != 0, want.blink);
    EXPECT_EQ(cell.attrs.bold, 0u);
  }
}

TEST_F(PresenterTest, UnchangedPictureSendsNothingAndOneCellSendsLittle) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  screen.ClearScreen();
  screen.SetColours(15, 1);
  screen.WriteLine("Korvan");
  presenter.Present(screen);
  EXPECT_NE(Drain(), "");
  EXPECT_EQ(presenter.CellsHanded(), static_cast<std::size_t>(kRows * kColumns)) << "the first picture whole";
  presenter.Present(screen);
  EXPECT_EQ(Drain(), "");
  // The presenter's own comparison, not ncurses': nothing handed over.
  EXPECT_EQ(presenter.CellsHanded(), static_cast<std::size_t>(kRows * kColumns));

  screen.PlaceCursor(10, 40);
  screen.PutChar('x');
  presenter.Present(screen);
  const std::string change = Drain();
  EXPECT_NE(change.find('x'), std::string::npos);
  // A move, the colours, the glyph, and ncurses' return to its normal pen.
  EXPECT_LT(change.size(), 60u) << "only the changed cell is sent";
  EXPECT_EQ(presenter.CellsHanded(), static_cast<std::size_t>(kRows * kColumns) + 1);
  EXPECT_EQ(CellAt(10, 40).chars[0], U'x');
  EXPECT_EQ(CellAt(1, 1).chars[0], U'K');

  // A row's damaged range runs from its first changed cell to its last.
  screen.PlaceCursor(12, 3);
  screen.WriteText("a");
  screen.PlaceCursor(12, 8);
  screen.WriteText("b");
  presenter.Present(screen);
  Drain();
  EXPECT_EQ(presenter.CellsHanded(), static_cast<std::size_t>(kRows * kColumns) + 1 + 6);
}

// The rate limit of long output, by the time the presenter is given: a
// picture within 16 ms of the last is held back, shown by the first
// PresentSoon after the interval, or at once before a call that may block.
TEST_F(PresenterTest, PicturesAskedForSoonAreHeldWithinTheIntervalAndShownAfterIt) {
  std::int64_t now = 1000;
  Presenter presenter(terminal_, [&now] { return now; });
  TextScreen screen;
  screen.ClearScreen();
  screen.PlaceCursor(22, 30);
  const auto progress = [&](const char* text) {
    screen.PlaceCursor(22, 30);
    screen.WriteText(text);
  };
  progress("Printing # 1 ");
  presenter.PresentSoon(screen);
  Drain();
  const std::size_t first = presenter.CellsHanded();
  EXPECT_EQ(first, static_cast<std::size_t>(kRows * kColumns)) << "the first is shown at once";

  now += 15;
  progress("Printing # 2 ");
  presenter.PresentSoon(screen);
  EXPECT_EQ(presenter.CellsHanded(), first) << "held within the interval";
  EXPECT_EQ(Drain(), "");

  // Before a call that may block, the held picture is shown.
  presenter.PresentHeld(screen);
  EXPECT_EQ(presenter.CellsHanded(), first + 1);
  Drain();
  EXPECT_EQ(CellAt(22, 41).chars[0], U'2');
  presenter.PresentHeld(screen);
  EXPECT_EQ(presenter.CellsHanded(), first + 1) << "nothing held: nothing shown";

  // The interval counts from the last showing: 15 ms later, held again;
  // 16 ms after it, the next PresentSoon shows the newest picture.
  now += 15;
  progress("Printing # 3 ");
  presenter.PresentSoon(screen);
  EXPECT_EQ(presenter.CellsHanded(), first + 1);
  now += 1;
  progress("Printing # 4 ");
  presenter.PresentSoon(screen);
  EXPECT_EQ(presenter.CellsHanded(), first + 2);
  Drain();
  EXPECT_EQ(CellAt(22, 41).chars[0], U'4');

  // A showing of its own ends the hold too.
  now += 1;
  progress("Printing # 5 ");
  presenter.PresentSoon(screen);
  presenter.Present(screen);
  const std::size_t shown = presenter.CellsHanded();
  presenter.PresentHeld(screen);
  EXPECT_EQ(presenter.CellsHanded(), shown);
}

TEST_F(PresenterTest, CursorShownOnlyWhileAnEntryWaits) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  screen.ClearScreen();
  screen.PlaceCursor(22, 40);
  presenter.Present(screen);
  Drain();
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_state_, &position);

  screen.SetCursorShape(CursorShape::kUnderline);
  presenter.Present(screen);
  const std::string shown = Drain();
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << "cursor made visible";
  EXPECT_NE(shown.find("\x1b[3 q"), std::string::npos) << "underline by DECSCUSR";
  vterm_state_get_cursorpos(vterm_state_, &position);
  EXPECT_EQ(position.row, 21);
  EXPECT_EQ(position.col, 39);

  screen.SetCursorShape(CursorShape::kHalfBlock);
  presenter.Present(screen);
  EXPECT_NE(Drain().find("\x1b[1 q"), std::string::npos) << "block with insert on";

  screen.SetCursorShape(CursorShape::kHidden);
  presenter.Present(screen);
  EXPECT_NE(Drain().find("\x1b[?25l"), std::string::npos);
}

// On the PC the cursor is drawn in the colour of its cell's text: black in
// the grey label box, where the terminal's own light cursor would vanish.
TEST_F(PresenterTest, CursorTakesTheColourOfItsCellsTextAndGetsTheTerminalsOwnBack) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  screen.ClearScreen();
  screen.PlaceCursor(12, 24);
  screen.SetColours(0, 15);
  screen.WriteText("                                   ");  // the label box's row
  screen.PlaceCursor(5, 1);
  screen.SetColours(30, 1);  // blinking yellow on blue: the blink is no colour
  screen.WriteText("y");
  presenter.Present(screen);
  EXPECT_EQ(Drain().find("\x1b]12;"), std::string::npos) << "a hidden cursor keeps the terminal's colour";

  const struct {
    int row, column;
    const char* sent;  // empty: nothing, as the colour did not change
  } steps[] = {
      {12, 30, "\x1b]12;rgb:00/00/00\x07"},
      {12, 31, ""},
      {20, 40, "\x1b]12;rgb:aa/aa/aa\x07"},  // a cleared cell: light grey on black
      {5, 1, "\x1b]12;rgb:ff/ff/55\x07"},
      {12, 58, "\x1b]12;rgb:00/00/00\x07"},
  };
  screen.SetCursorShape(CursorShape::kUnderline);
  for (const auto& step : steps) {
    SCOPED_TRACE("row " + std::to_string(step.row) + ", column " + std::to_string(step.column));
    screen.SetCursorCell(step.row, step.column);
    presenter.Present(screen);
    const std::string sent = Drain();
    const std::size_t at = sent.find("\x1b]12;");
    EXPECT_EQ(at == std::string::npos ? "" : sent.substr(at, sent.find('\x07', at) + 1 - at), step.sent);
  }
  terminal_.Restore();
  EXPECT_NE(Drain().find("\x1b]112\x07"), std::string::npos) << "the terminal's own colour back";
}

// A stop gives the terminal back with its own colour; the picture drawn
// again after it, or a continue, brings the cell's colour back.
TEST_F(PresenterTest, CursorColourIsGivenBackForAStopAndTakenAgainAfter) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  screen.ClearScreen();
  screen.SetColours(15, 0);
  screen.WriteText("x");
  screen.SetCursorCell(1, 1);
  screen.SetCursorShape(CursorShape::kUnderline);
  presenter.Present(screen);
  EXPECT_NE(Drain().find("\x1b]12;rgb:ff/ff/ff\x07"), std::string::npos);
  terminal_.Suspend();
  EXPECT_NE(Drain().find("\x1b]112\x07"), std::string::npos);
  terminal_.Resume();
  presenter.Redraw();
  EXPECT_NE(Drain().find("\x1b]12;rgb:ff/ff/ff\x07"), std::string::npos);
  // Continued after a stop from outside, which the program did not see
  // coming: whatever ran meanwhile may have set a colour of its own.
  terminal_.Reassert();
  EXPECT_NE(Drain().find("\x1b]12;rgb:ff/ff/ff\x07"), std::string::npos);
}

// Without Cs and Cr in the terminal's description no colour is sent.
TEST_F(PresenterTest, ATerminalWithoutCursorColourGetsNone) {
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string sent;
  {
    Terminal terminal;
    TerminalOptions options;
    options.inFd = slave;
    options.outFd = slave;
    options.keyboard = false;
    options.type = "screen-256color";
    ASSERT_TRUE(terminal.Start(options));
    EXPECT_FALSE(terminal.HasCursorColour());
    Presenter presenter(terminal, MonotonicMs);
    TextScreen screen;
    screen.ClearScreen();
    screen.SetCursorShape(CursorShape::kUnderline);
    presenter.Present(screen);
    terminal.Restore();
    char buffer[8192];
    struct pollfd input = {master, POLLIN, 0};
    while (poll(&input, 1, 100) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      sent.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(slave);
  close(master);
  EXPECT_FALSE(sent.empty());
  EXPECT_EQ(sent.find("\x1b]12;"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b]112"), std::string::npos);
}

// A window of 24 rows: 24 of the picture's 25 rows are shown, the view
// following the cursor's row whether the cursor is shown or not.
class TwentyFourRowPresenterTest : public PresenterTest {
 protected:
  TwentyFourRowPresenterTest() : PresenterTest(24) {}

  // Every row of the window holds the picture's row at its place in the
  // view, and a shown cursor stands on its cell there.
  void ExpectView(const TextScreen& screen, int top) {
    for (int line = 1; line <= 24; ++line) {
      std::string want;
      for (int column = 1; column <= 80; ++column) want += static_cast<char>(screen.CellAt(top + line - 1, column).code);
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(RowText(line), want) << "window row " << line << ", picture row " << top + line - 1;
    }
    if (screen.GetCursorShape() != CursorShape::kHidden) {
      VTermPos position{};
      vterm_state_get_cursorpos(vterm_state_, &position);
      EXPECT_EQ(position.row + top, screen.Row());
      EXPECT_EQ(position.col + 1, std::min(screen.Column(), 80));
    }
  }

  // Rows that tell themselves apart: "row 7 ..." and a tail of their own.
  static void Rows(TextScreen& screen) {
    screen.ClearScreen();
    for (int row = 1; row <= 25; ++row) {
      screen.SetCursorCell(row, 1);
      screen.WriteText("row " + std::to_string(row) + " " + std::string(static_cast<std::size_t>(row * 2), static_cast<char>('a' + row % 26)));
    }
  }
};

TEST_F(TwentyFourRowPresenterTest, TheViewFollowsTheCursorsRowAndEveryRowIsRightAfterEachShift) {
  Presenter presenter(terminal_, MonotonicMs);
  ASSERT_TRUE(presenter.Fits());
  TextScreen screen;
  const struct Step {
    const char* what;
    void (*change)(TextScreen&);
    int top;  // the picture row on the window's first row
  } steps[] = {
      {"cursor on row 1", [](TextScreen& s) { Rows(s); s.PlaceCursor(1, 1); }, 1},
      {"cursor on row 24", [](TextScreen& s) { s.PlaceCursor(24, 80); }, 1},
      {"hidden cursor on row 25", [](TextScreen& s) { s.PlaceCursor(25, 1); }, 2},
      {"row 25 written full: the pending wrap stays on it",
       [](TextScreen& s) { s.WriteText(std::string(80, 'z')); }, 2},
      {"rows 1 and 25 change while the view stays",
       [](TextScreen& s) {
         s.SetCursorCell(1, 1);
         s.WriteText("ONE");
         s.SetCursorCell(25, 1);
         s.WriteText("TWENTY-FIVE");
       },
       2},
      {"back above row 25, row 1 changed meanwhile",
       [](TextScreen& s) {
         s.SetCursorCell(1, 1);
         s.WriteText("uno");
         s.PlaceCursor(3, 7);
       },
       1},
      {"the region 10 to 25 scrolls under a cursor that stays on row 25",
       [](TextScreen& s) {
         s.SetTextRegion(10, 25);
         s.PlaceCursor(25, 1);
         s.WriteText("last");
         s.EndLine();
         s.WriteText("new");
       },
       2},
      {"the cursor shown on row 25", [](TextScreen& s) { s.SetCursorShape(CursorShape::kUnderline); }, 2},
      {"the shown cursor moves along row 25", [](TextScreen& s) { s.SetCursorCell(25, 40); }, 2},
      {"cleared: rows 10 to 25 blank, the cursor on row 10",
       [](TextScreen& s) {
         s.ClearScreen();
         s.WriteText("#1 ");
       },
       1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(screen);
    presenter.Present(screen);
    Drain();
    ExpectView(screen, step.top);
  }
}

// A shift moves the window's lines rather than sending them again: the
// row that comes into view, and little else.
TEST_F(TwentyFourRowPresenterTest, AShiftOfTheViewSendsOnlyTheRowThatComesIntoView) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  Rows(screen);
  screen.PlaceCursor(24, 1);
  presenter.Present(screen);
  const std::size_t whole = Drain().size();
  const std::size_t handed = presenter.CellsHanded();

  screen.PlaceCursor(25, 1);
  presenter.Present(screen);
  const std::size_t down = Drain().size();
  ExpectView(screen, 2);
  EXPECT_EQ(presenter.CellsHanded(), handed + 80) << "row 25, nothing else";
  // A line feed at the bottom and row 25's 57 characters with their colours
  // (96 bytes with xterm-256color), where every row anew costs about the
  // whole window's.
  EXPECT_LT(down, 150u) << "of " << whole << " for the whole window";

  screen.PlaceCursor(24, 1);
  presenter.Present(screen);
  const std::size_t up = Drain().size();
  ExpectView(screen, 1);
  EXPECT_EQ(presenter.CellsHanded(), handed + 160) << "row 1, nothing else";
  EXPECT_LT(up, 150u) << "a reverse index at the top and row 1";

  presenter.Present(screen);
  EXPECT_EQ(Drain(), "") << "no shift, nothing";
}

// Between 24 rows and more the view comes and goes; below 24 the notice
// stands alone, asking for 80 x 24.
TEST_F(TwentyFourRowPresenterTest, ResizesBetweenTwentyFourAndTwentyFiveRowsAndBelow) {
  Presenter presenter(terminal_, MonotonicMs);
  TextScreen screen;
  Rows(screen);
  screen.PlaceCursor(25, 1);
  presenter.Present(screen);
  Drain();
  ExpectView(screen, 2);

  ResizeTo(25);
  presenter.Resize();
  Drain();
  EXPECT_EQ(RowText(1), "row 1 bb");
  EXPECT_EQ(RowText(25), "row 25 " + std::string(50, 'z'));

  ResizeTo(24);
  presenter.Resize();
  Drain();
  ExpectView(screen, 2);

  ResizeTo(23);
  presenter.Resize();
  Drain();
  EXPECT_FALSE(presenter.Fits());
  EXPECT_EQ(RowText(1), "Korvan needs a terminal of at least 80 x 24; please enlarge this one.");
  for (int line = 2; line <= 23; ++line) EXPECT_EQ(RowText(line), "") << line;

  ResizeTo(24);
  presenter.Resize();
  Drain();
  EXPECT_TRUE(presenter.Fits());
  ExpectView(screen, 2);
}

}  // namespace
}  // namespace korvan
