#pragma once
// Expected whole-screen pictures for the end-to-end runs, and the comparison
// with what the terminal shows, told in words: glyphs and DOS colour names.

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace korvan::testing {

struct ExpectedCell {
  char32_t glyph = U' ';
  int foreground = 7;  // DOS palette
  int background = 0;
  bool blink = false;
};

class Picture {
 public:
  // ASCII text from row, column (1-based).
  Picture& Text(int row, int column, const std::string& text, int foreground, int background) {
    for (char c : text) At(row, column++) = ExpectedCell{static_cast<unsigned char>(c), foreground, background};
    return *this;
  }
  Picture& Fill(int row, int first, int last, char32_t glyph, int foreground, int background) {
    for (int column = first; column <= last; ++column) At(row, column) = ExpectedCell{glyph, foreground, background};
    return *this;
  }
  ExpectedCell& At(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)]; }
  const ExpectedCell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }

 private:
  std::array<ExpectedCell, 25 * 80> cells_{};
};

inline const char* ColourName(int dos) {
  static const char* const kNames[] = {"black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
                                       "dark grey", "light blue", "light green", "light cyan", "light red",
                                       "light magenta", "yellow", "white"};
  if (dos == -1) return "the terminal's default";
  return dos >= 0 && dos < 16 ? kNames[dos] : "a direct colour";
}

inline std::string GlyphText(char32_t glyph) {
  if (glyph == U'▒') return "shade";
  if (glyph == U' ') return "blank";
  if (glyph < 0x80) return std::string("'") + static_cast<char>(glyph) + "'";
  return "U+" + std::to_string(static_cast<unsigned>(glyph));
}

// Every cell that differs, in words (the first 20), the window's rows 1 to
// `rows` against the picture's rows from `top` on. Blank cells are compared
// by glyph and background only: their foreground and blink cannot be seen.
inline std::string ViewDifferences(const PtyTerminal& terminal, const Picture& want, int top, int rows) {
  std::string report;
  int count = 0;
  for (int line = 1; line <= rows; ++line) {
    const int row = top + line - 1;
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell& expected = want.At(row, column);
      const ShownCell got = terminal.CellAt(line, column);
      const int foreground = DosColour(got.foreground);
      const int background = DosColour(got.background);
      const bool blank = expected.glyph == U' ';
      const bool same = got.glyph == expected.glyph && background == expected.background &&
                        (blank || (foreground == expected.foreground && got.blink == expected.blink && !got.bold));
      if (same) continue;
      if (++count > 20) continue;
      report += "row " + std::to_string(row) + (line != row ? " (window row " + std::to_string(line) + ")" : "") +
                ", column " + std::to_string(column) + ": want " + GlyphText(expected.glyph) + " " +
                ColourName(expected.foreground) + " on " + ColourName(expected.background) +
                (expected.blink ? " blinking" : "") + ", got " + GlyphText(got.glyph) + " " +
                ColourName(foreground) + " on " + ColourName(background) + (got.blink ? " blinking" : "") +
                (got.bold ? " bold" : "") + "\n";
    }
  }
  if (count > 20) report += "... " + std::to_string(count - 20) + " more\n";
  return report;
}

// The picture's rows 1 to lastRow against the window's. After the program's
// end, ncurses has given the bottom row back to the shell in the terminal's
// own colours: pass lastRow 24 there.
inline std::string Differences(const PtyTerminal& terminal, const Picture& want, int lastRow = 25) {
  return ViewDifferences(terminal, want, 1, lastRow);
}

// The date as the header shows it; runs are made with TZ=UTC.
inline std::string HeaderDate() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  gmtime_r(&now, &fields);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", fields.tm_mon + 1, fields.tm_mday, fields.tm_year + 1900);
  return text;
}

inline Picture TitlePicture() {
  Picture picture;
  for (int row = 9; row <= 18; ++row) picture.Fill(row, 25, 54, U' ', 0, 7);
  picture.Text(10, 26, "     Korvan.exe v1.8       ", 0, 7);
  picture.Text(11, 26, "Written by Q.Zanth", 0, 7);
  picture.Text(14, 26, "This program uses 15/16 inch", 0, 7);
  picture.Text(15, 26, "by 3-1/2 inch labels.", 0, 7);
  return picture;
}

inline Picture MenuPicture() {
  Picture picture;
  picture.Text(1, 1, HeaderDate(), 15, 4);
  picture.Text(1, 33, " Korvan Program v1.8", 15, 1);
  picture.Fill(2, 1, 80, U'▒', 15, 0);
  const char* const labels[] = {" Make one Label", " Make a mailing list", " Print a mailing list",
                                " Print saved label", " Exit"};
  for (int item = 0; item < 5; ++item) {
    const int row = 5 + 2 * item;
    picture.Text(row, 33, std::to_string(item + 1) + ".", 14, 0);
    picture.Text(row, 35, labels[item], 15, 0);
  }
  picture.Text(22, 20, "Enter Selection --> ", 14, 0);
  return picture;
}

// The exit question over the menu, after 5 typed at the selection.
inline Picture ExitQuestionPicture() {
  Picture question = MenuPicture();
  question.Text(22, 40, "5", 15, 0);
  for (int row = 17; row <= 19; ++row) question.Fill(row, 1, 25, U' ', 15, 0).Fill(row, 26, 55, U' ', 15, 5);
  question.Text(18, 32, "Are you sure? Y/N", 15, 5);
  return question;
}

// The picture of the mailing-list entry screen with the name "smith" and
// the given label rows typed from row 10.
inline Picture MailingListPicture(const std::vector<std::string>& rows) {
  Picture picture;
  picture.Text(1, 1, HeaderDate(), 15, 4);
  picture.Text(1, 33, " Korvan Program v1.8", 15, 1);
  picture.Fill(2, 1, 80, U'▒', 15, 0);
  picture.Text(3, 1, "Enter a file name using 8 or fewer letters.", 15, 0);
  picture.Text(4, 1, "smith", 15, 0);
  picture.Text(6, 1, "Enter information just as it will appear on the label", 15, 0);
  picture.Text(7, 1, "Enter <end> at the first line to stop.", 15, 0);
  picture.Text(8, 1, "You must stay within these lines.", 15, 0);
  picture.Text(9, 3, "|________________________________|", 15, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) picture.Text(10 + static_cast<int>(i), 1, rows[i], 15, 0);
  return picture;
}

}  // namespace korvan::testing
