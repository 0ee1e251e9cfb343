// The presenter through a real pseudo-terminal whose output is fed into
// libvterm: glyphs, colours, blink and cursor as a terminal shows them, and
// no bytes at all for a picture that did not change.

#include "host/presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/text_screen.h"
#include "host/monotonic_time.h"
#include "host/terminal.h"

namespace korvan {
namespace {

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    TerminalOptions options;
    options.inFd = slave_;
    options.outFd = slave_;
    options.keyboard = false;
    options.type = "xterm-256color";
    ASSERT_TRUE(terminal_.Start(options));
    vterm_ = vterm_new(25, 80);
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

}  // namespace
}  // namespace korvan
