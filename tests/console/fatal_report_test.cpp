// The report of an error that no route handles, the message table behind it,
// and the key wait at the program's end.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/end_report.h"
#include "console/run_time_error.h"
#include "tests/support/fake_host.h"

namespace korvan {
namespace {

using testing::RowText;
using testing::ScreenRows;

std::string Cursor(const TextScreen& screen) {
  return "row " + std::to_string(screen.Row()) + " column " + std::to_string(screen.Column());
}
std::string At(int row, int column) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

RunTimeError ErrorAt(int number, std::uint16_t segment, std::uint16_t offset) {
  RunTimeError error(number);
  error.segment = segment;
  error.offset = offset;
  return error;
}

// --- Messages --------------------------------------------------------------

TEST(ErrorMessages, EveryNumberHasItsFixedMessage) {
  const struct {
    int number;
    const char* message;
  } cases[] = {
      {5, "Illegal function call"}, {6, "Overflow"}, {13, "Type mismatch"}, {24, "Device timeout"},
      {25, "Device fault"}, {27, "Out of paper"}, {53, "File not found"}, {55, "File already open"},
      {57, "Device I/O error"}, {61, "Disk full"}, {62, "Input past end of file"}, {64, "Bad file name"},
      {67, "Too many files"}, {68, "Device unavailable"}, {70, "Permission denied"}, {71, "Disk not ready"},
      {72, "Disk-media error"}, {75, "Path/File access error"}, {76, "Path not found"},
      {255, "Unprintable error"},
      // Numbers without a message of their own.
      {1, "Unprintable error"}, {54, "Unprintable error"}, {69, "Unprintable error"}, {200, "Unprintable error"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorMessage(c.number), c.message) << "error " << c.number;
}

// --- FatalReport -----------------------------------------------------------

TEST(FatalReport, FromColumnOneLeavesTheRowEmptyAndReportsOnTheNext) {
  TextScreen screen;
  screen.ClearScreen();
  screen.PlaceCursor(4, 1);
  screen.WriteLine("C:\\LABELS");  // the directory line; the cursor is at row 5, column 1
  WriteFatalReport(screen, ErrorAt(kFileNotFound, 0x1A2B, 0x00FE));
  auto rows = ScreenRows(screen);
  EXPECT_EQ(rows[3], Padded("C:\\LABELS"));
  EXPECT_EQ(rows[4], Padded(""));
  EXPECT_EQ(rows[5], Padded("File not found in line No line number in module KORVAN   at address 1A2B:00FE"));
  EXPECT_EQ(rows[6], Padded(""));
  EXPECT_EQ(Cursor(screen), At(7, 1));
}

TEST(FatalReport, FromMidRowStartsOnTheRowBelowAndKeepsWhatStood) {
  TextScreen screen;
  screen.PlaceCursor(5, 1);
  screen.WriteText(" Print how many? ");
  WriteFatalReport(screen, ErrorAt(kOutOfPaper, 0xBEEF, 0x0C0D));
  EXPECT_EQ(RowText(screen, 5), Padded(" Print how many? "));
  EXPECT_EQ(RowText(screen, 6), Padded("Out of paper in line No line number in module KORVAN   at address BEEF:0C0D"));
  EXPECT_EQ(Cursor(screen), At(7, 1));
}

// Each piece of the report is its own item, so a place that does not fit in
// the rest of the row begins the next one.
TEST(FatalReport, LongMessagesLayOutByTheFitRule) {
  const struct {
    int number;
    std::vector<std::string> rows;  // from row 6
    int endRow;
  } cases[] = {
      {kPathFileAccessError,
       {"Path/File access error in line No line number in module KORVAN   at address ", "ABCD:EF01"}, 8},
      {kIllegalFunctionCall,
       {"Illegal function call in line No line number in module KORVAN   at address ", "ABCD:EF01"}, 8},
      // Exactly 80 characters: the row is full and the line end takes one row.
      {kFileAlreadyOpen,
       {"File already open in line No line number in module KORVAN   at address ABCD:EF01"}, 7},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    screen.PlaceCursor(5, 1);
    WriteFatalReport(screen, ErrorAt(c.number, 0xABCD, 0xEF01));
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(RowText(screen, 6 + static_cast<int>(i)), Padded(c.rows[i])) << "error " << c.number;
    EXPECT_EQ(RowText(screen, c.endRow), Padded("")) << "error " << c.number;
    EXPECT_EQ(Cursor(screen), At(c.endRow, 1)) << "error " << c.number;
  }
}

TEST(FatalReport, RaisedErrorsNameTheirPlaceInUpperCaseHex) {
  TextScreen screen;
  try {
    Raise(kDiskFull);
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kDiskFull);
    WriteFatalReport(screen, error);
  }
  const std::string row = RowText(screen, 2);
  const std::string prefix = "Disk full in line No line number in module KORVAN   at address ";
  ASSERT_EQ(row.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(std::regex_match(row.substr(prefix.size()), std::regex("[0-9A-F]{4}:[0-9A-F]{4} *"))) << row;
}

TEST(FatalReport, APlaceIsTheSameInEveryBuildTree) {
  // The compiler names a source file from wherever the tree was built.
  const std::uint16_t here = PlaceSegment("files/file_channel.cpp");
  EXPECT_EQ(PlaceSegment("/work/main/files/file_channel.cpp"), here);
  EXPECT_EQ(PlaceSegment("/tmp/other build/korvan/files/file_channel.cpp"), here);
  EXPECT_EQ(PlaceSegment("../files/file_channel.cpp"), here);
  EXPECT_NE(PlaceSegment("/work/main/files/file_name.cpp"), here);
  EXPECT_NE(PlaceSegment("/work/main/labels/file_channel.cpp"), here);
}

TEST(FatalReport, OnTheBottomRowScrollsTheRegion) {
  TextScreen screen;
  screen.PlaceCursor(23, 1);
  screen.WriteText("kept");
  screen.PlaceCursor(24, 10);
  WriteFatalReport(screen, ErrorAt(kDiskFull, 0x0001, 0x0002));
  EXPECT_EQ(RowText(screen, 21, 1, 4), "kept");
  EXPECT_EQ(RowText(screen, 23), Padded("Disk full in line No line number in module KORVAN   at address 0001:0002"));
  EXPECT_EQ(RowText(screen, 24), Padded(""));
  EXPECT_EQ(Cursor(screen), At(24, 1));
}

// --- The key wait at the end -----------------------------------------------

// Records what the keys had been through when the delay began, and lets keys
// arrive during it, as a user typing at that moment would.
class DelayClock : public testing::FakeClock {
 public:
  explicit DelayClock(testing::ScriptedKeys& keys) : keys_(keys) {}
  void Sleep(int milliseconds) override {
    discardsBeforeDelay = keys_.discards;
    keys_.Type("z");
    FakeClock::Sleep(milliseconds);
  }
  int discardsBeforeDelay = -1;

 private:
  testing::ScriptedKeys& keys_;
};

struct KeyWaitFixture : ::testing::Test {
  testing::FakeHost fake;
  DelayClock clock{fake.keys};
  Host host{fake.display, fake.keys, clock, fake.noFiles, fake.printer, true};
  Console console{host};
};

TEST_F(KeyWaitFixture, NoticeOnTheRowAfterThenOneKeyAfterTheTypeAheadIsDropped) {
  TextScreen& screen = console.screen;
  screen.PlaceCursor(4, 1);
  screen.WriteLine("C:\\LABELS");
  WriteFatalReport(screen, ErrorAt(kFileNotFound, 0x1A2B, 0x00FE));

  bool checked = false;
  fake.keys.Then([&] {
    checked = true;
    // What the user sees while the program waits.
    const auto& shown = fake.display.shown;
    EXPECT_EQ(RowText(shown, 6).substr(0, 14), "File not found");
    EXPECT_EQ(RowText(shown, 7), Padded(""));
    EXPECT_EQ(RowText(shown, 8), Padded("Hit any key to return to system"));
    EXPECT_EQ(shown.GetCursorShape(), CursorShape::kHidden);
    EXPECT_EQ(fake.keys.discards, 1);
    EXPECT_TRUE(fake.keys.script.empty()) << "a key typed during the delay was kept";
    fake.keys.Type("qr");  // the user presses q, then r
  });
  fake.keys.Type("abc");  // typed while the report was written

  WaitForKeyAtEnd(console);

  EXPECT_TRUE(checked) << "no key was waited for";
  EXPECT_EQ(clock.discardsBeforeDelay, 0) << "type-ahead must be dropped after the delay";
  EXPECT_GT(clock.slept, 0);
  EXPECT_LE(clock.slept, 1000) << "the delay is short";
  EXPECT_EQ(fake.keys.taken, 1);
  ASSERT_EQ(fake.keys.script.size(), 1u);
  EXPECT_TRUE(fake.keys.script.front().key.IsCharacter('r'));
  // The key is not shown; a line end follows it.
  EXPECT_EQ(RowText(screen, 8), Padded("Hit any key to return to system"));
  EXPECT_EQ(RowText(screen, 9), Padded(""));
  EXPECT_EQ(Cursor(screen), At(9, 1));
}

TEST_F(KeyWaitFixture, AfterBreakTheNoticeIsOnTheNextRow) {
  TextScreen& screen = console.screen;
  screen.PlaceCursor(12, 1);
  screen.WriteText("Line #1 Smith*Break*");
  fake.keys.Then([&] { fake.keys.Type("x"); });
  WaitForKeyAtEnd(console);
  EXPECT_EQ(RowText(screen, 12), Padded("Line #1 Smith*Break*"));
  EXPECT_EQ(RowText(screen, 13), Padded("Hit any key to return to system"));
  EXPECT_EQ(Cursor(screen), At(14, 1));
  EXPECT_EQ(fake.keys.taken, 1);
}

}  // namespace
}  // namespace korvan
