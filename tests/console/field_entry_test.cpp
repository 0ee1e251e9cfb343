#include <gtest/gtest.h>

#include <string>

#include "console/end_report.h"
#include "console/field_entry.h"
#include "console/line_entry.h"
#include "console/single_key_read.h"
#include "tests/support/fake_host.h"
#include "tests/support/key_script.h"

namespace korvan {
namespace {

using testing::FakeHost;
using testing::RowText;
using testing::Script;

constexpr FieldRequest kMenuSelection{FieldKind::kWholeNumber, false, false};
constexpr FieldRequest kSavedLabelName{FieldKind::kTextValue, true, true};
constexpr FieldRequest kListName{FieldKind::kTextValue, false, true};

class FieldEntryTest : public ::testing::Test {
 protected:
  // The menu's prompt on row 22 leaves the cursor at column 40.
  void MenuPrompt() {
    console.screen.PlaceCursor(22, 20);
    console.screen.WriteText("Enter Selection --> ");
  }
  // Checks, at the moment the next key is asked for, where the cursor is.
  void ExpectCursorAtNextKey(int row, int column) {
    fake.keys.Then([this, row, column] {
      EXPECT_EQ(console.screen.Row(), row);
      EXPECT_EQ(console.screen.Column(), column);
    });
  }

  FakeHost fake;
  Console console{fake.host};
};

struct MenuCase {
  std::string_view keys;
  std::int16_t value;
};

TEST_F(FieldEntryTest, MenuSelectionsGiveTheirValues) {
  const MenuCase cases[] = {
      {"3{Enter}", 3},  {" 3 {Enter}", 3},  {"3.4{Enter}", 3}, {"4.5{Enter}", 4},  {"5.5{Enter}", 6},
      {"{Enter}", 0},   {"1 2{Enter}", 12}, {"&H3{Enter}", 3}, {"3%{Enter}", 3},   {"2E0{Enter}", 2},
      {"&10{Enter}", 8}, {"-32768{Enter}", -32768}, {"32767{Enter}", 32767},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeHost host;
    Console entry{host.host};
    Script(host.keys, c.keys);
    entry.screen.PlaceCursor(22, 40);
    EXPECT_EQ(FieldEntry(entry, kMenuSelection).number, c.value);
    // No line end after Enter: the cursor stays on the row.
    EXPECT_EQ(entry.screen.Row(), 22);
    EXPECT_EQ(RowText(entry.screen, 23), Text(80, ' '));
  }
}

struct RefusalCase {
  std::string_view keys;
  std::string_view message;  // empty for a plain refusal
};

TEST_F(FieldEntryTest, RefusalsWriteTheirMessageBeforeRedoFromStart) {
  const RefusalCase cases[] = {
      {"abc", ""},          {"3x", ""},           {"1,2", ""},
      {"32768", "Overflow"}, {"-32769", "Overflow"}, {"1E9", "Overflow"},
      {"1.5%", "Type mismatch"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeHost host;
    Console entry{host.host};
    entry.screen.ResetTextRegion();  // rows 1-25: nothing scrolls
    Script(host.keys, c.keys);
    Script(host.keys, "{Enter}7{Enter}");
    entry.screen.PlaceCursor(20, 40);
    EXPECT_EQ(FieldEntry(entry, kMenuSelection).number, 7);
    int row = 21;
    if (!c.message.empty()) {
      EXPECT_EQ(RowText(entry.screen, row++), Text(c.message) + Text(80 - c.message.size(), ' '));
    }
    EXPECT_EQ(RowText(entry.screen, row++, 1, 16), "Redo from start ");
    EXPECT_EQ(RowText(entry.screen, row, 1, 2), "7 ");
  }
}

TEST_F(FieldEntryTest, PlainRefusalAtTheMenuLayout) {
  MenuPrompt();
  Script(fake.keys, "abc{Enter}");
  ExpectCursorAtNextKey(24, 1);
  Script(fake.keys, "2{Enter}");
  EXPECT_EQ(FieldEntry(console, kMenuSelection).number, 2);
  EXPECT_EQ(RowText(console.screen, 22, 20, 24), "Enter Selection --> abc ");
  EXPECT_EQ(RowText(console.screen, 23, 1, 16), "Redo from start ");
  EXPECT_EQ(RowText(console.screen, 24, 1, 2), "2 ");
}

TEST_F(FieldEntryTest, ValueErrorAtTheMenuScrollsTheRegion) {
  MenuPrompt();
  Script(fake.keys, "32768{Enter}");
  // "Overflow" on 23, "Redo from start" on 24, then the line end scrolls
  // rows 1-24: the messages stand on rows 22 and 23, the entry on row 24.
  ExpectCursorAtNextKey(24, 1);
  fake.keys.Then([this] {
    EXPECT_EQ(RowText(console.screen, 21, 20, 26), "Enter Selection --> 32768 ");
    EXPECT_EQ(RowText(console.screen, 22, 1, 9), "Overflow ");
    EXPECT_EQ(RowText(console.screen, 23, 1, 16), "Redo from start ");
    EXPECT_EQ(RowText(console.screen, 24), Text(80, ' '));
  });
  Script(fake.keys, "5{Enter}");
  EXPECT_EQ(FieldEntry(console, kMenuSelection).number, 5);
  EXPECT_EQ(RowText(console.screen, 25), Text(80, ' ')) << "row 25 lies outside the region";
}

TEST_F(FieldEntryTest, ValueErrorWithTheWholeScreenRegionGoesToRow25) {
  console.screen.ResetTextRegion();
  MenuPrompt();
  Script(fake.keys, "32768{Enter}");
  ExpectCursorAtNextKey(25, 1);
  Script(fake.keys, "5{Enter}");
  EXPECT_EQ(FieldEntry(console, kMenuSelection).number, 5);
  EXPECT_EQ(RowText(console.screen, 22, 20, 26), "Enter Selection --> 32768 ");
  EXPECT_EQ(RowText(console.screen, 23, 1, 9), "Overflow ");
  EXPECT_EQ(RowText(console.screen, 24, 1, 16), "Redo from start ");
}

TEST_F(FieldEntryTest, RefusedNameWithQuestionMarkLayout) {
  console.screen.PlaceCursor(22, 20);
  console.screen.WriteText(Text(34, '.'));  // the question ends in column 53
  Script(fake.keys, "a,b{Enter}");
  // Enter's line end to 23, the refusal's to 24, "Redo from start" on 24,
  // the line end after it scrolls; "? " again at row 24, typing at column 3.
  ExpectCursorAtNextKey(24, 3);
  fake.keys.Then([this] {
    EXPECT_EQ(RowText(console.screen, 21, 54, 6), "? a,b ");
    EXPECT_EQ(RowText(console.screen, 22), Text(80, ' '));
    EXPECT_EQ(RowText(console.screen, 23, 1, 16), "Redo from start ");
    EXPECT_EQ(RowText(console.screen, 24, 1, 3), "?  ");
  });
  Script(fake.keys, "SMITH{Enter}");
  EXPECT_EQ(FieldEntry(console, kSavedLabelName).text, "SMITH");
}

TEST_F(FieldEntryTest, TextValuesAndRetryStartAfresh) {
  // Insert mode and text do not carry over into the retry.
  Script(fake.keys, "{Ins}ab,cd{Enter}xy{Home}z{Enter}");
  console.screen.PlaceCursor(5, 1);
  EXPECT_EQ(FieldEntry(console, kListName).text, "zy");

  Script(fake.keys, "\"ab,cd\"{Enter}");
  console.screen.PlaceCursor(5, 1);
  EXPECT_EQ(FieldEntry(console, kListName).text, "ab,cd");
  EXPECT_EQ(console.screen.Row(), 6) << "the line end after Enter";
  EXPECT_EQ(console.screen.Column(), 1);
}

TEST_F(FieldEntryTest, LineEntryReturnsTheTextAsTypedAndEndsTheLine) {
  Script(fake.keys, "  Smith, John  {Enter}\"quoted\"{Enter}{Enter}");
  console.screen.PlaceCursor(12, 24);
  EXPECT_EQ(LineEntry(console), "  Smith, John  ");
  EXPECT_EQ(console.screen.Row(), 13);
  EXPECT_EQ(console.screen.Column(), 1);
  EXPECT_EQ(LineEntry(console), "\"quoted\"");
  EXPECT_EQ(LineEntry(console), "");
}

struct SingleKeyCase {
  std::string_view keys;
  int code;
};

TEST_F(FieldEntryTest, SingleKeyReadGivesTheCodeOfTheKey) {
  const SingleKeyCase cases[] = {
      {"y", 'y'},           {"N", 'N'},         {" ", ' '},          {"{Enter}", 13},     {"{Esc}", 27},
      {"{Bksp}", 8},        {"{Tab}", 9},       {"{^C}", 3},         {"{^Z}", 26},        {"{#225}", 225},
      {"{Break}", 0},       {"{F1}", 0},        {"{Left}", 0},       {"{Up}", 0},         {"{Del}", 0},
      {"{CtrlPgDn}", 0},    {"{AltX}", 0},      {"{ShiftF1}", 0},    {"{ShiftTab}", 0},   {"{Ctrl2}", 0},
      // Keys the line editor ignores are not taken: the read waits on.
      {"{Unnamed}y", 'y'},  {"{#253}{Unnamed}n", 'n'},
  };
  for (const SingleKeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeHost host;
    Console entry{host.host};
    entry.screen.PlaceCursor(22, 20);
    entry.screen.WriteText("Y/N ");
    const auto before = testing::ScreenRows(entry.screen);
    Script(host.keys, c.keys);
    EXPECT_EQ(SingleKeyRead(entry), Text(1, static_cast<char>(c.code)));
    EXPECT_TRUE(host.keys.script.empty());
    // Nothing is written and the cursor is not shown.
    EXPECT_EQ(testing::ScreenRows(entry.screen), before);
    EXPECT_EQ(entry.screen.Column(), 24);
    EXPECT_EQ(host.display.shown.GetCursorShape(), CursorShape::kHidden);
  }
}

TEST_F(FieldEntryTest, SingleKeyReadEndsTheProgramAtTheEndOfInput) {
  try {
    SingleKeyRead(console);
    ADD_FAILURE() << "the read returned";
  } catch (const ProgramEnd& end) {
    EXPECT_FALSE(end.keyWait);
    EXPECT_EQ(end.exitStatus, 0);
  }
  fake.keys.Terminate(1);
  try {
    SingleKeyRead(console);
    ADD_FAILURE() << "the read returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, 128 + 1);
  }
}

TEST_F(FieldEntryTest, EndOfInputInAFieldEntryRaises62) {
  Script(fake.keys, "abc{Enter}12");
  console.screen.PlaceCursor(22, 40);
  try {
    FieldEntry(console, kMenuSelection);
    ADD_FAILURE() << "the entry returned";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kInputPastEndOfFile);
  }
  EXPECT_THROW(FieldEntry(console, kMenuSelection), ProgramEnd);
}

}  // namespace
}  // namespace korvan
