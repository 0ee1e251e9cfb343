#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/end_report.h"
#include "console/line_editor.h"
#include "console/line_entry.h"
#include "console/single_key_read.h"
#include "tests/support/fake_host.h"
#include "tests/support/key_script.h"

namespace korvan {
namespace {

using testing::FakeHost;
using testing::OneAtATimeKeys;
using testing::RowText;
using testing::Script;

class LineEditorTest : public ::testing::Test {
 protected:
  // Runs the editor from the cell with the keys of the script.
  Text Edit(int row, int column, std::string_view script) {
    Script(fake.keys, script);
    console.screen.PlaceCursor(row, column);
    return LineEditor(console);
  }
  int Bells() {
    console.RingBells();
    return fake.display.bells;
  }

  FakeHost fake;
  Console console{fake.host};
};

struct EditCase {
  std::string_view keys;
  Text text;
  int column;  // cursor column after Enter, from column 1: the edit position + 1
  int bells = 0;
};

TEST_F(LineEditorTest, EditingKeysFollowTheTable) {
  const EditCase cases[] = {
      {"abc{Enter}", "abc", 4},
      // Insert mode off replaces, on inserts; it starts off.
      {"abc{Home}x{Enter}", "xbc", 2},
      {"abc{Home}{Ins}x{Enter}", "xabc", 2},
      {"abc{Home}{Ins}{Ins}x{Enter}", "xbc", 2},
      {"abc{Home}{^R}x{Enter}", "xabc", 2},
      // Backspace deletes left, or at position 0 the character there.
      {"abc{Bksp}{Enter}", "ab", 3},
      {"abc{Left}{Bksp}{Enter}", "ac", 2},
      {"abc{Home}{Bksp}{Enter}", "bc", 1},
      {"{Bksp}{Enter}", "", 1},
      {"abc{Left}{^H}{Enter}", "ac", 2},
      {"abc{Home}{Del}{Enter}", "bc", 1},
      {"abc{Del}{Enter}", "abc", 4},
      // Arrows, also as Ctrl+] and Ctrl+\; Right at the end types a space.
      {"{Left}a{Enter}", "a", 2},
      {"abc{Left}{Left}x{Enter}", "axc", 3},
      {"abc{^]}{^]}x{Enter}", "axc", 3},
      {"abc{Home}{Right}x{Enter}", "axc", 3},
      {"abc{Home}{^\\}x{Enter}", "axc", 3},
      {"abc{Right}{Enter}", "abc ", 5},
      {"abc{Home}{End}x{Enter}", "abcx", 5},
      {"abc{^K}x{^N}y{Enter}", "xbcy", 5},
      // Word moves: a word is A-Z, a-z and 0-9.
      {"one two{CtrlLeft}x{Enter}", "one xwo", 6},
      {"one..two  {CtrlLeft}x{Enter}", "one..xwo  ", 7},
      {"one..two{CtrlLeft}{CtrlLeft}x{Enter}", "xne..two", 2},
      {"one..two{^B}{^B}{^B}x{Enter}", "xne..two", 2},
      {"ab.. cd{Home}{CtrlRight}x{Enter}", "ab.. xd", 7},
      {"ab9 c{Home}{^F}{^F}x{Enter}", "ab9 cx", 7},
      {"a_b{Home}{CtrlRight}x{Enter}", "a_x", 4},
      // Ctrl+End deletes to the end; Esc and Ctrl+U delete everything.
      {"abcdef{Home}{Right}{Right}{CtrlEnd}{Enter}", "ab", 3},
      {"abcdef{Home}{Right}{^E}{Enter}", "a", 2},
      {"abc{Esc}{Enter}", "", 1},
      {"abc{Left}{^U}x{Enter}", "x", 2},
      // Tab types spaces to the next multiple of 8.
      {"abc{Tab}x{Enter}", "abc     x", 10},
      {"{Tab}{Enter}", "        ", 9},
      {"abcdefgh{Tab}{Enter}", "abcdefgh        ", 17},
      {"abcdefgh{Home}{Ins}{Tab}{Enter}", "        abcdefgh", 9},
      // The moves, Ctrl+End, Esc and Ctrl+Enter leave the insert mode off;
      // F1 to F12, Tab, Backspace and Del leave it as it was.
      {"ab{Ins}{Left}x{Enter}", "ax", 3},
      {"ab{Home}{Ins}{^J}x{Enter}", "xb", 2},
      {"ab{Home}{Ins}{F1}x{Enter}", "xab", 2},
      {"ab{Home}{Ins}{Del}x{Enter}", "xb", 2},
      {"ab{Ins}{Esc}x{Home}y{Enter}", "y", 2},
      {"ab{F12}{Enter}", "ab", 3},
      // Control characters that act as no key are typed, shown as glyphs.
      {"{^A}{^D}{^O}{^Z}{#127}{Enter}", "\x01\x04\x0F\x1A\x7F", 6},
      // Refused keys ring the bell; ignored keys do nothing at all.
      {"a{Up}{Down}{PgUp}{PgDn}{CtrlHome}{^G}{^L}{#30}{#31}{#0}{Enter}", "a", 2, 10},
      {"a{AltX}{ShiftTab}{CtrlPrtSc}{Ctrl2}{ShiftF1}{CtrlF2}{CtrlPgUp}{CtrlPgDn}b{Enter}", "ab", 3, 8},
      {"a{Unnamed}{#253}b{Enter}", "ab", 3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "keys " << c.keys);
    FakeHost host;
    Console entry{host.host};
    Script(host.keys, c.keys);
    entry.screen.PlaceCursor(5, 1);
    EXPECT_EQ(LineEditor(entry), c.text);
    EXPECT_EQ(entry.screen.Row(), 5);
    EXPECT_EQ(entry.screen.Column(), c.column);
    entry.RingBells();
    EXPECT_EQ(host.display.bells, c.bells);
    EXPECT_EQ(RowText(entry.screen, 5, 1, static_cast<int>(c.text.size())), c.text) << "the echo";
  }
}

// Each key's own effect on the insert mode, as the cursor's shape shows it
// at the very next wait: no other key comes between to end the mode.
TEST_F(LineEditorTest, KeysThatEndTheInsertModeAndKeysThatKeepIt) {
  struct ModeCase {
    std::string_view key;
    bool insertAfter;
  };
  const ModeCase cases[] = {
      // The moves, Ctrl+End and Ctrl+E, Esc and Ctrl+U, Ctrl+Enter end it.
      {"{Left}", false}, {"{Right}", false}, {"{Home}", false}, {"{End}", false}, {"{CtrlLeft}", false},
      {"{CtrlRight}", false}, {"{^B}", false}, {"{^F}", false}, {"{^K}", false}, {"{^N}", false},
      {"{^\\}", false}, {"{^]}", false}, {"{CtrlEnd}", false}, {"{^E}", false}, {"{Esc}", false},
      {"{^U}", false}, {"{^J}", false},
      // Typing, the deletions of one code, Tab, the function keys and the
      // refused keys keep it.
      {"x", true}, {"{Bksp}", true}, {"{Del}", true}, {"{Tab}", true}, {"{F1}", true}, {"{Up}", true},
      {"{^T}", true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key);
    FakeHost host;
    Console entry{host.host};
    CursorShape shown = CursorShape::kHidden;
    Script(host.keys, "ab{Left}{Ins}");
    Script(host.keys, c.key);
    host.keys.Then([&] { shown = host.display.shown.GetCursorShape(); });
    Script(host.keys, "{Enter}");
    entry.screen.PlaceCursor(5, 1);
    LineEditor(entry);
    EXPECT_EQ(shown, c.insertAfter ? CursorShape::kHalfBlock : CursorShape::kUnderline);
  }
}

TEST_F(LineEditorTest, InsertingIntoAFullTextIsRefused) {
  // Overwriting in a full text keeps its length; inserting would pass 255.
  OneAtATimeKeys slow(fake.keys);
  Host host{fake.display, slow, fake.clock, fake.noFiles, fake.printer, true};
  Console entry{host};
  Script(fake.keys, Text(255, 'a') + "{Home}x{Ins}y{End}{Left}{Ins}z{Enter}");
  entry.screen.PlaceCursor(1, 1);
  EXPECT_EQ(LineEditor(entry), "x" + Text(254, 'a'));
  entry.RingBells();
  EXPECT_EQ(fake.display.bells, 2);
}

TEST_F(LineEditorTest, EchoShowsControlCodesAsGlyphsAndBlanksWhatAShorterTextLeft) {
  console.screen.PlaceCursor(3, 1);
  console.screen.WriteText("Name: ");
  Script(fake.keys, "a{#7}{^A}{#127}{Enter}");
  // Ctrl+G is refused; the codes 1 and 127 are typed and stored as glyphs.
  EXPECT_EQ(LineEditor(console), "a\x01\x7F");
  EXPECT_EQ(RowText(console.screen, 3, 1, 10), Text("Name: a\x01\x7F "));
  EXPECT_EQ(Bells(), 1);

  console.screen.PlaceCursor(4, 1);
  EXPECT_EQ(Edit(4, 1, "abcdefgh{Home}{Del}{Del}{Del}{Enter}"), "defgh");
  EXPECT_EQ(RowText(console.screen, 4), "defgh" + Text(75, ' '));
}

TEST_F(LineEditorTest, FullTextWrapsFromTheStartCellAndRefusesThe256th) {
  // 255 codes from column 24 of row 12: 57 on row 12, 80 on rows 13 and 14,
  // 38 on row 15. One at a time, the 256th is refused with one bell.
  Text typed;
  for (int i = 0; i < 256; ++i) typed += static_cast<char>('A' + i % 26);
  OneAtATimeKeys slow(fake.keys);
  Host host{fake.display, slow, fake.clock, fake.noFiles, fake.printer, true};
  Console entry{host};
  fake.keys.Type(typed).Type("\r");
  entry.screen.PlaceCursor(12, 24);
  const Text text = LineEditor(entry);
  EXPECT_EQ(text, typed.substr(0, 255));
  EXPECT_EQ(RowText(entry.screen, 12, 24, 57), typed.substr(0, 57));
  EXPECT_EQ(RowText(entry.screen, 13), typed.substr(57, 80));
  EXPECT_EQ(RowText(entry.screen, 14), typed.substr(137, 80));
  EXPECT_EQ(RowText(entry.screen, 15, 1, 39), typed.substr(217, 38) + " ");
  EXPECT_EQ(entry.screen.Row(), 15);
  EXPECT_EQ(entry.screen.Column(), 39);
  entry.RingBells();
  EXPECT_EQ(fake.display.bells, 1);
}

TEST_F(LineEditorTest, TabAndRightAtTheLimitAreRefused) {
  fake.keys.Type(Text(253, 'x'));
  EXPECT_EQ(Edit(1, 1, "{Tab}{Right}{Enter}").size(), 255u);
  EXPECT_GE(Bells(), 2);
}

TEST_F(LineEditorTest, EchoAcrossRowsRedrawsAndPlacesTheCursorAcrossTheWrap) {
  // 15 codes from column 70 of row 10: 11 on row 10, 4 on row 11.
  EXPECT_EQ(Edit(10, 70, "abcdefghijklmno{Left}{Left}{Left}{Left}{Left}{Bksp}{Enter}"), "abcdefghiklmno");
  EXPECT_EQ(RowText(console.screen, 10, 70, 11), "abcdefghikl");
  EXPECT_EQ(RowText(console.screen, 11, 1, 4), "mno ");
  // Edit position 9, on row 10 column 79.
  EXPECT_EQ(console.screen.Row(), 10);
  EXPECT_EQ(console.screen.Column(), 79);

  // The code at the edit position stands on the next row: so does the cursor.
  EXPECT_EQ(Edit(10, 70, "{Esc}abcdefghijklmno{Home}{CtrlRight}{Enter}"), "abcdefghijklmno");
  EXPECT_EQ(RowText(console.screen, 10, 70, 11), "abcdefghijk");
  EXPECT_EQ(RowText(console.screen, 11, 1, 5), "lmno ");
  EXPECT_EQ(console.screen.Row(), 11);
  EXPECT_EQ(console.screen.Column(), 5);
}

TEST_F(LineEditorTest, WrapOnTheBottomRowScrollsAndTheStartMovesUpWithIt) {
  console.screen.PlaceCursor(23, 1);
  console.screen.WriteText("above");
  // Region rows 1-24: the wrap from row 24 scrolls, the text's first part
  // goes to row 23 and a later redraw from position 0 lands there.
  EXPECT_EQ(Edit(24, 75, "abcdefghij{Home}XY{Enter}"), "XYcdefghij");
  EXPECT_EQ(RowText(console.screen, 22, 1, 5), "above");
  EXPECT_EQ(RowText(console.screen, 23, 75, 6), "XYcdef");
  EXPECT_EQ(RowText(console.screen, 24, 1, 5), "ghij ");
  EXPECT_EQ(console.screen.Row(), 23);
  EXPECT_EQ(console.screen.Column(), 77);
}

TEST_F(LineEditorTest, EntryBeginningInThePendingWrapTypesOnTheNextRow) {
  console.screen.PlaceCursor(24, 1);
  console.screen.WriteText(Text(80, '-'));  // cursor in the pending wrap of row 24
  Script(fake.keys, "ab{Enter}");
  EXPECT_EQ(LineEditor(console), "ab");
  EXPECT_EQ(RowText(console.screen, 23), Text(80, '-'));
  EXPECT_EQ(RowText(console.screen, 24, 1, 3), "ab ");
  EXPECT_EQ(console.screen.Row(), 24);
  EXPECT_EQ(console.screen.Column(), 3);
}

TEST_F(LineEditorTest, OutputAfterEnterGoesOnFromTheEditPosition) {
  // A text running into a second row, ended on its first row: the line end
  // goes to the row below that first row.
  Script(fake.keys, Text(15, 'a') + "{Home}{Enter}");
  console.screen.PlaceCursor(10, 70);
  LineEntry(console);
  EXPECT_EQ(console.screen.Row(), 11);
  EXPECT_EQ(console.screen.Column(), 1);

  // A text that fills its row exactly takes one row, as a written line does.
  Script(fake.keys, Text(80, 'b') + "{Enter}");
  console.screen.PlaceCursor(5, 1);
  LineEntry(console);
  EXPECT_EQ(console.screen.Row(), 6);
  EXPECT_EQ(console.screen.Column(), 1);
  EXPECT_EQ(RowText(console.screen, 6), Text(80, ' '));
}

TEST_F(LineEditorTest, CursorShowsItsShapeOnlyWhileWaiting) {
  const auto shownShape = [&] { return fake.display.shown.GetCursorShape(); };
  fake.keys.Then([&] { EXPECT_EQ(shownShape(), CursorShape::kUnderline); })
      .Press(KeyName::kInsert)
      .Then([&] { EXPECT_EQ(shownShape(), CursorShape::kHalfBlock); })
      .Type("x")
      .Then([&] { EXPECT_EQ(shownShape(), CursorShape::kHalfBlock); })
      .Press(KeyName::kLeft)
      .Then([&] { EXPECT_EQ(shownShape(), CursorShape::kUnderline); })
      .Type("\r");
  console.screen.PlaceCursor(1, 1);
  LineEditor(console);
  EXPECT_EQ(console.screen.GetCursorShape(), CursorShape::kHidden);
}

TEST_F(LineEditorTest, CtrlTSwitchesTheFunctionKeyLineWithoutDrawing) {
  const auto before = testing::ScreenRows(console.screen);
  EXPECT_EQ(Edit(1, 1, "{^T}{Enter}"), "");
  EXPECT_TRUE(console.screen.FunctionKeyLine());
  EXPECT_EQ(testing::ScreenRows(console.screen), before);
  Edit(1, 1, "{^T}{Enter}");
  EXPECT_FALSE(console.screen.FunctionKeyLine());
}

TEST_F(LineEditorTest, TypeAheadGoesInSixteenAtATimeWithOneRedraw) {
  // 20 waiting characters: the editor waits (and shows the picture) before
  // the 1st and the 17th only; typed one at a time it would show 21.
  EXPECT_EQ(Edit(1, 1, "abcdefghijklmnopqrst{Enter}"), "abcdefghijklmnopqrst");
  EXPECT_EQ(fake.display.presents, 2);
  EXPECT_EQ(RowText(console.screen, 1, 1, 21), "abcdefghijklmnopqrst ");
}

TEST_F(LineEditorTest, TypeAheadGroupThatPassesTheLimitIsRefusedWhole) {
  // 250 codes go in as groups of 16; after the F1 a group of 10 would make
  // 260 and is refused whole with one bell.
  fake.keys.Type(Text(250, 'a'));
  EXPECT_EQ(Edit(1, 1, "{F1}bbbbbbbbbb{Enter}"), Text(250, 'a'));
  EXPECT_EQ(Bells(), 1);

  // Typed one at a time, the first five go in and the rest ring.
  OneAtATimeKeys slow(fake.keys);
  Host host{fake.display, slow, fake.clock, fake.noFiles, fake.printer, true};
  Console entry{host};
  fake.display.bells = 0;
  fake.keys.Type(Text(250, 'a')).Type(Text(10, 'b')).Type("\r");
  entry.screen.PlaceCursor(1, 1);
  EXPECT_EQ(LineEditor(entry), Text(250, 'a') + "bbbbb");
  entry.RingBells();
  EXPECT_EQ(fake.display.bells, 5);
}

TEST_F(LineEditorTest, BreakWritesAfterTheTextAndEndsWithTheKeyWait) {
  for (std::string_view breakKey : {"{^C}", "{Break}"}) {
    SCOPED_TRACE(breakKey);
    FakeHost host;
    Console entry{host.host};
    Script(host.keys, "Smith{Home}");
    Script(host.keys, breakKey);
    Script(host.keys, "more keys{Enter}");
    entry.screen.PlaceCursor(12, 24);
    try {
      LineEditor(entry);
      ADD_FAILURE() << "the editor returned";
    } catch (const ProgramEnd& end) {
      EXPECT_TRUE(end.keyWait);
      EXPECT_EQ(end.exitStatus, 0);
    }
    EXPECT_EQ(RowText(entry.screen, 12, 24, 13), "Smith*Break* ");
    EXPECT_EQ(host.keys.discards, 1);
    EXPECT_TRUE(host.keys.script.empty());
  }
}

TEST_F(LineEditorTest, EndOfInputRaises62OnceThenEndsTheProgram) {
  fake.keys.Type("abc");
  console.screen.PlaceCursor(1, 1);
  try {
    LineEditor(console);
    ADD_FAILURE() << "the editor returned";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kInputPastEndOfFile);
  }
  EXPECT_TRUE(console.inputEnded);
  // A route in force would bring the program back to a read: it ends now.
  try {
    LineEditor(console);
    ADD_FAILURE() << "the editor returned";
  } catch (const ProgramEnd& end) {
    EXPECT_FALSE(end.keyWait);
    EXPECT_EQ(end.exitStatus, 0);
  }
  EXPECT_THROW(SingleKeyRead(console), ProgramEnd);
}

TEST_F(LineEditorTest, TerminateEndsAtOnceWithTheSignalStatus) {
  fake.keys.Type("ab").Terminate(15);
  console.screen.PlaceCursor(1, 1);
  try {
    LineEditor(console);
    ADD_FAILURE() << "the editor returned";
  } catch (const ProgramEnd& end) {
    EXPECT_FALSE(end.keyWait);
    EXPECT_EQ(end.exitStatus, 128 + 15);
  }
}

}  // namespace
}  // namespace korvan
