// The built program in the default window of most terminals, 80 x 24: 24 of
// the picture's 25 rows, the view following the cursor's row, with no notice;
// the screens that reach row 25 (the mailing list's entry, the menu's entry
// after a value error, a report at the end), resizes between 24 and 25
// rows, and a window one row smaller with its notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/menu_steps.h"
#include "tests/e2e/screen_picture.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {

constexpr const char kNotice[] = "Korvan needs a terminal of at least 80 x 24; please enlarge this one.";

RunOptions DefaultWindow(const std::filesystem::path& directory = {}) {
  RunOptions options = Korvan(directory);
  options.rows = 24;
  return options;
}

// The window's first row shows the picture's row 2, the shaded rule: the
// view has followed the cursor to row 25.
bool WaitForViewFromRow2(PtyTerminal& terminal) {
  if (!terminal.WaitForText(1, 1, "▒▒▒▒▒▒▒▒▒▒")) return false;
  terminal.Settle();
  return true;
}

bool WaitForViewFromRow1(PtyTerminal& terminal) {
  if (!terminal.WaitForText(1, 1, HeaderDate())) return false;
  terminal.Settle();
  return true;
}

// From the menu, a mailing list begun and ended at once, back to the menu:
// the region is rows 1 to 25 from then on.
void MakeAnEmptyList(PtyTerminal& terminal) {
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("2\rsmith\r");
  ASSERT_TRUE(terminal.WaitForText(10, 1, "#1 ")) << terminal.ScreenText();
  terminal.Send("end\r");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
}

TEST(WindowOf24RowsEndToEnd, ShowsTheTitleTheMenuAndTheExitQuestionWithNoNotice) {
  PtyTerminal terminal(DefaultWindow());
  ASSERT_TRUE(terminal.WaitForText(10, 26, "     Korvan.exe v1.8")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(ViewDifferences(terminal, TitlePicture(), 1, 24), "");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  Picture menu = MenuPicture();
  EXPECT_EQ(ViewDifferences(terminal, menu, 1, 24), "");
  EXPECT_EQ(terminal.CursorRow(), 22);
  EXPECT_EQ(terminal.CursorColumn(), 40);

  terminal.Send("5\r");
  ASSERT_TRUE(terminal.WaitForText(18, 32, "Are you sure? Y/N")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(ViewDifferences(terminal, ExitQuestionPicture(), 1, 24), "");
  terminal.Send("y");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.Output().find("Korvan needs"), std::string::npos);
}

// Four lines of 255 characters fill rows 10 to 25: the view follows the
// cursor down to row 25 while the fourth is typed, stays there while the
// region scrolls under it, comes and goes with the window's 25th row, and
// goes back up when the label is done.
TEST(WindowOf24RowsEndToEnd, TheMailingListsEntryFollowedToRow25AndBack) {
  TemporaryDirectory directory;
  PtyTerminal terminal(DefaultWindow(directory.path()));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("2\rsmith\r");
  ASSERT_TRUE(terminal.WaitForText(10, 1, "#1 ")) << terminal.ScreenText();
  const std::string a(255, 'a'), b(255, 'b'), c(255, 'c'), d(255, 'd');
  terminal.Send(a + "\r" + b + "\r" + c + "\r" + d);

  // Each line takes four rows: "#n " and 77 characters, 80, 80, 18.
  std::vector<std::string> rows;
  for (const std::string& line : {a, b, c, d}) {
    const std::string typed = "#" + std::to_string(rows.size() / 4 + 1) + " " + line;
    for (std::size_t at = 0; at < typed.size(); at += 80) rows.push_back(typed.substr(at, 80));
  }
  ASSERT_TRUE(WaitForViewFromRow2(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ViewDifferences(terminal, MailingListPicture(rows), 2, 24), "");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.CursorColumn(), 19);

  // The line end on row 25 scrolls rows 10 to 25; the fifth line is typed
  // on row 25.
  terminal.Send("\rZip");
  ASSERT_TRUE(terminal.WaitForText(24, 1, "#5 Zip")) << terminal.ScreenText();
  terminal.Settle();
  rows.erase(rows.begin());
  rows.push_back("#5 Zip");
  const Picture scrolled = MailingListPicture(rows);
  EXPECT_EQ(ViewDifferences(terminal, scrolled, 2, 24), "");
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.CursorColumn(), 7);

  terminal.Resize(25, 80);
  ASSERT_TRUE(WaitForViewFromRow1(terminal)) << terminal.ScreenText();
  EXPECT_EQ(Differences(terminal, scrolled), "");
  EXPECT_EQ(terminal.CursorRow(), 25);
  terminal.Resize(24, 80);
  ASSERT_TRUE(WaitForViewFromRow2(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ViewDifferences(terminal, scrolled, 2, 24), "");
  EXPECT_EQ(terminal.CursorRow(), 24);

  // The label done, rows 10 to 25 are cleared and the cursor is on row 10.
  terminal.Send("\r");
  ASSERT_TRUE(WaitForViewFromRow1(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ViewDifferences(terminal, MailingListPicture({"#1 "}), 1, 24), "");
  EXPECT_EQ(terminal.CursorRow(), 10);
  EXPECT_EQ(terminal.CursorColumn(), 4);
  terminal.Send("end\r");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"),
            "\"" + a + "\"\r\n\"" + b + "\"\r\n\"" + c + "\"\r\n\"" + d + "\"\r\n\"Zip\"\r\n");
  EXPECT_EQ(terminal.Output().find("Korvan needs"), std::string::npos);
}

// After a mailing list the region is rows 1 to 25, so a value error at the
// menu puts the new entry on row 25; the exit question brings the view back.
TEST(WindowOf24RowsEndToEnd, TheMenusEntryOnRow25ThenTheExitQuestion) {
  PtyTerminal terminal(DefaultWindow());
  ASSERT_NO_FATAL_FAILURE(MakeAnEmptyList(terminal));
  terminal.Send("32768\r");
  ASSERT_TRUE(terminal.WaitForText(23, 1, "Redo from start")) << terminal.ScreenText();
  terminal.Settle();
  Picture menu = MenuPicture();
  menu.Text(22, 40, "32768", 15, 0).Text(23, 1, "Overflow", 15, 0).Text(24, 1, "Redo from start", 15, 0);
  EXPECT_EQ(ViewDifferences(terminal, menu, 2, 24), "");
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.CursorColumn(), 1);

  terminal.Send("5\r");
  ASSERT_TRUE(terminal.WaitForText(18, 32, "Are you sure? Y/N")) << terminal.ScreenText();
  ASSERT_TRUE(WaitForViewFromRow1(terminal)) << terminal.ScreenText();
  Picture question = ExitQuestionPicture();
  question.Text(22, 40, "32768", 15, 0).Text(23, 1, "Overflow", 15, 0).Text(24, 1, "Redo from start", 15, 0);
  EXPECT_EQ(ViewDifferences(terminal, question, 1, 24), "");
  terminal.Send("y");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// A report at the end that reaches row 25: a printer that cannot be opened,
// with no route in force, after a mailing list has made the region rows 1
// to 25.
TEST(WindowOf24RowsEndToEnd, TheFatalReportOnRow25IsShown) {
  TemporaryDirectory directory;
  RunOptions options = DefaultWindow(directory.path());
  options.environment["KORVAN_LPT1"] = (directory.path() / "no-such-folder" / "labels.prn").string();
  PtyTerminal terminal(options);
  ASSERT_NO_FATAL_FAILURE(MakeAnEmptyList(terminal));
  terminal.Send("1\rAnn Lee\r4 Elm Road\r\r\r\rYN1\r ");
  // The report's lines scrolled rows 1 to 25 up by one: the key wait stands
  // on row 25, the window's last.
  ASSERT_TRUE(terminal.WaitForText(24, 1, "Hit any key to return to system")) << terminal.ScreenText();
  terminal.Settle(400ms);
  EXPECT_EQ(terminal.RowText(20).substr(29, 18), "Printing # 1 of  1");
  EXPECT_EQ(terminal.RowText(21).rfind("Device unavailable in line No line number in module KORVAN", 0), 0u)
      << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(23).find_first_not_of(' '), std::string::npos);
  terminal.Send("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_EQ(terminal.Output().find("Korvan needs"), std::string::npos);
}

// One row short of the default window: the notice alone, asking for 80 x
// 24; given that row, the menu.
TEST(WindowOf24RowsEndToEnd, OneRowShortShowsTheNoticeUntilTheRowIsGiven) {
  RunOptions options = DefaultWindow();
  options.rows = 23;
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForText(1, 1, kNotice)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForRawMode());
  terminal.Settle();
  EXPECT_EQ(terminal.ScreenText(), kNotice + std::string(24, '\n'));
  terminal.Resize(24, 80);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ViewDifferences(terminal, MenuPicture(), 1, 24), "");
}

}  // namespace
}  // namespace korvan::testing
