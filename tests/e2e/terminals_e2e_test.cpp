// The built program on each kind of terminal it meets, told by TERM and the
// locale: the main menu's glyphs and bright colours, the blinking notice of a
// mailing list that is not there, the cursor's shapes, and how each degrades
// where the terminal lacks the means (eight colours or none, no blink, no
// cursor shapes, no way to hide the cursor, a locale without UTF-8).

#include <gtest/gtest.h>
#include <termios.h>
#include <vterm.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "tests/e2e/screen_picture.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {


// How a terminal shows the cursor's two shapes: DECSCUSR sequences, or the
// terminfo strings of curs_set levels 1 and 2 (cnorm, cvvis).
struct CursorMeans {
  bool decscusr = false;
  const char* underline = "";
  const char* block = "";
  const char* hidden = "";  // civis; empty when the terminal cannot hide it
  const char* reset = "";   // the terminal's own shape again (Se)
};

constexpr CursorMeans kDecscusr{true, "\x1b[3 q", "\x1b[1 q", "\x1b[?25l", "\x1b[2 q"};
// xterm-mono has no Ss, Se or civis: DECSCUSR all the same (it is an xterm),
// with the terminal's default shape (0) at the end; the cursor cannot be
// hidden.
constexpr CursorMeans kDecscusrNoHiding{true, "\x1b[3 q", "\x1b[1 q", "", "\x1b[0 q"};
// screen's entries: cnorm, cvvis and civis.
constexpr CursorMeans kScreenLevels{false, "\x1b[34h\x1b[?25h", "\x1b[34l", "\x1b[?25l"};
// The Linux console's: the cursor size with CSI ? n c.
constexpr CursorMeans kLinuxLevels{false, "\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?8c", "\x1b[?25l\x1b[?1c"};

struct TerminalCase {
  const char* name;
  const char* term;
  const char* locale;
  int colours;  // 16 (or more), 8, or 0 for none
  bool blink;
  CursorMeans cursor;
};

void PrintTo(const TerminalCase& terminal, std::ostream* out) { *out << terminal.name; }

// A cell as the terminal is expected to show a DOS colour pair: bright
// foregrounds as bold where there are only eight colours; without colour,
// bright as bold and any lit background as reverse video.
struct ShownAttributes {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

int TerminalIndex(int dos) { return DosColour(dos); }  // the swap is its own inverse

ShownAttributes Expected(const TerminalCase& terminal, const ExpectedCell& cell) {
  ShownAttributes shown;
  shown.blink = cell.blink && terminal.blink;
  switch (terminal.colours) {
    case 16:
      shown.foreground = TerminalIndex(cell.foreground);
      shown.background = TerminalIndex(cell.background);
      break;
    case 8:
      shown.foreground = TerminalIndex(cell.foreground & 7);
      shown.background = TerminalIndex(cell.background);
      shown.bold = (cell.foreground & 8) != 0;
      break;
    default:
      shown.bold = (cell.foreground & 8) != 0;
      shown.reverse = cell.background != 0;
      break;
  }
  return shown;
}

std::string Describe(char32_t glyph, const ShownAttributes& a) {
  return GlyphText(glyph) + " colour " + std::to_string(a.foreground) + " on " + std::to_string(a.background) +
         (a.bold ? " bold" : "") + (a.blink ? " blinking" : "") + (a.reverse ? " reverse" : "");
}

// Every cell of rows first to last that differs from the picture as this
// terminal should show it, in words (the first 20). Blank cells are compared
// by what can be seen of them: glyph, background and reverse video.
std::string Differences(const PtyTerminal& shown, const TerminalCase& terminal, const Picture& want, int first = 1,
                        int last = 25) {
  std::string report;
  int count = 0;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell& cell = want.At(row, column);
      const ShownAttributes expected = Expected(terminal, cell);
      const ShownCell got = shown.CellAt(row, column);
      const ShownAttributes actual{got.foreground, got.background, got.bold, got.blink, got.reverse};
      const bool blank = cell.glyph == U' ';
      const bool same = got.glyph == cell.glyph && actual.background == expected.background &&
                        actual.reverse == expected.reverse &&
                        (blank || (actual.foreground == expected.foreground && actual.bold == expected.bold &&
                                   actual.blink == expected.blink));
      if (same || ++count > 20) continue;
      report += "row " + std::to_string(row) + ", column " + std::to_string(column) + ": want " +
                Describe(cell.glyph, expected) + ", got " + Describe(got.glyph, actual) + "\n";
    }
  }
  if (count > 20) report += "... " + std::to_string(count - 20) + " more\n";
  return report;
}

// Which of the strings was sent last ("" when none was).
std::string SentLast(const std::string& bytes, std::initializer_list<const char*> candidates) {
  std::string last;
  std::size_t at = 0;
  for (const char* candidate : candidates) {
    if (*candidate == '\0') continue;
    const std::size_t found = bytes.rfind(candidate);
    if (found != std::string::npos && (last.empty() || found >= at)) {
      // Of two that end at the same place, the longer is the one sent.
      if (!last.empty() && found == at && std::string(candidate).size() < last.size()) continue;
      last = candidate;
      at = found;
    }
  }
  return last;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\E") : std::string(1, c);
  return out;
}

class TerminalTypes : public ::testing::TestWithParam<TerminalCase> {
 protected:
  RunOptions Korvan() const {
    RunOptions options = testing::Korvan();
    options.term = GetParam().term;
    options.environment["LANG"] = GetParam().locale;
    options.environment["LC_ALL"] = GetParam().locale;
    return options;
  }
  // The shape the cursor was given last, by the bytes and, where the
  // terminal takes DECSCUSR, by what libvterm shows.
  void ExpectCursor(const PtyTerminal& terminal, bool block) const {
    const CursorMeans& means = GetParam().cursor;
    const char* want = block ? means.block : means.underline;
    EXPECT_EQ(Visible(SentLast(terminal.Output(), {means.underline, means.block, means.hidden})), Visible(want));
    EXPECT_TRUE(terminal.CursorVisible());
    if (means.decscusr) {
      EXPECT_EQ(terminal.CursorShape(), block ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE);
    }
  }
};

TEST_P(TerminalTypes, MenuNoticeAndCursorAsTheTerminalCanShowThem) {
  const TerminalCase& kind = GetParam();
  const bool utf8 = std::string(kind.locale) != "C";
  PtyTerminal terminal(Korvan());

  // The title screen: the cursor hidden where the terminal can hide it.
  ASSERT_TRUE(terminal.WaitForText(11, 26, "Written by Q.Zanth")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, kind, TitlePicture()), "");
  if (*kind.cursor.hidden != '\0') {
    EXPECT_FALSE(terminal.CursorVisible());
  }

  // The menu: the shaded row, white and yellow, the underline cursor.
  ASSERT_TRUE(terminal.WaitForText(22, 20, "Enter Selection --> ", kMenuTimeout)) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(Differences(terminal, kind, MenuPicture()), "");
  // The shade travels as UTF-8, or in a locale without it as the terminal's
  // line-drawing checkerboard.
  const bool shadeAsUtf8 = terminal.Output().find("\xe2\x96\x92") != std::string::npos;
  EXPECT_EQ(shadeAsUtf8, utf8);
  EXPECT_EQ(terminal.CursorRow(), 22);
  EXPECT_EQ(terminal.CursorColumn(), 40);
  ExpectCursor(terminal, false);

  // Ins: the block; a character the locale cannot show stands as '?'.
  terminal.Send("\x1b[2~");
  terminal.Send("\xc3\xa9");  // é, code 130
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CursorColumn() == 41; })) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.CellAt(22, 40).glyph, utf8 ? U'é' : U'?');
  ExpectCursor(terminal, true);

  // Choice 3 in a directory without mailing lists: " Bad filename ",
  // blinking bright white on red, for the pause, then the menu again.
  terminal.Send("\x7f" "3\r");
  ASSERT_TRUE(terminal.WaitForText(22, 34, " Bad filename ")) << terminal.ScreenText();
  terminal.Settle(100ms);
  Picture notice;
  notice.Text(22, 34, " Bad filename ", 15, 4);
  for (int column = 34; column <= 47; ++column) notice.At(22, column).blink = true;
  EXPECT_EQ(Differences(terminal, kind, notice, 22, 22), "");
  ASSERT_TRUE(terminal.WaitForText(22, 20, "Enter Selection --> ", kMenuTimeout)) << terminal.ScreenText();

  // The print lost under the route is told at the end: status 1.
  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_NE(terminal.Output().find("korvan: printing a mailing list failed: File not found\r\n"), std::string::npos);
  // The terminal's own cursor back, visible.
  EXPECT_TRUE(terminal.CursorVisible());
  if (kind.cursor.decscusr) {
    EXPECT_EQ(Visible(SentLast(terminal.Output(), {kind.cursor.underline, kind.cursor.block, kind.cursor.reset})),
              Visible(kind.cursor.reset));
  }
  const struct termios now = terminal.Modes();
  EXPECT_EQ(now.c_lflag, terminal.InitialModes().c_lflag);
  EXPECT_EQ(now.c_iflag, terminal.InitialModes().c_iflag);
}

INSTANTIATE_TEST_SUITE_P(
    ByTerminfo, TerminalTypes,
    ::testing::Values(TerminalCase{"Xterm256Colours", "xterm-256color", "C.UTF-8", 16, true, kDecscusr},
                      TerminalCase{"XtermEightColours", "xterm", "C.UTF-8", 8, true, kDecscusr},
                      TerminalCase{"Screen", "screen", "C.UTF-8", 8, true, kScreenLevels},
                      TerminalCase{"Screen256Colours", "screen-256color", "C.UTF-8", 16, true, kScreenLevels},
                      TerminalCase{"LinuxConsole", "linux", "C.UTF-8", 8, true, kLinuxLevels},
                      // No colour, no blink, no civis.
                      TerminalCase{"MonochromeXterm", "xterm-mono", "C.UTF-8", 0, false, kDecscusrNoHiding},
                      TerminalCase{"LocaleWithoutUtf8", "xterm-256color", "C", 16, true, kDecscusr}),
    [](const ::testing::TestParamInfo<TerminalCase>& one) { return std::string(one.param.name); });

}  // namespace
}  // namespace korvan::testing
