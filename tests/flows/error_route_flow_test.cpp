// Errors after a flow has installed a route, and with none.

#include <gtest/gtest.h>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

const std::string kHome = "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n";

class ErrorRouteFlow : public FlowTest {
 protected:
  void ExpectMenuShown() { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); }
  // Whether any picture shown so far had the blinking notice.
  bool NoticeShownDuringPause() const {
    for (const TextScreen& frame : fake.display.frames)
      if (RowText(frame, 22, 34, 14) == " Bad filename " && RowHasAttribute(frame, 22, 34, 47, Colours(31, 4)))
        return true;
    return false;
  }
};

TEST_F(ErrorRouteFlow, ChoiceFourFirstInAnEmptyDirectoryLaysTheReportOutRowByRow) {
  keys.Type("4\rq");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(ShownRow(4).substr(0, 3), "C:\\");
  EXPECT_EQ(ShownRow(5), Pad(""));
  EXPECT_EQ(ShownRow(6).substr(0, 68), "File not found in line No line number in module KORVAN   at address ");
  EXPECT_EQ(ShownRow(7), Pad(""));
  EXPECT_EQ(ShownRow(8), Pad("Hit any key to return to system"));
  EXPECT_EQ(keys.discards, 1);
}

TEST_F(ErrorRouteFlow, AfterAnEarlierVisitToChoiceFourItsRouteReturnsToTheMenuAtOnce) {
  PutFile("HOME.LP1", kHome);
  keys.Type("4\rnosuch\r").Then([&] { std::filesystem::remove(directory.path() / "HOME.LP1"); });
  keys.Type("4\r").Then([&] {
    ExpectMenuShown();
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + "Enter Selection --> "));
  });
  keys.Type("5\ry");
  // The name not found is told at the end; the empty listing, met before
  // any name was typed, is not.
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "reading the saved label NOSUCH failed: File not found (DIR/NOSUCH.LP1: No such file or directory)\n");
}

TEST_F(ErrorRouteFlow, EveryReadErrorOfASavedLabelReturnsToTheMenuAndFilesOpenAgain) {
  PutFile("HOME.LP1", kHome);
  PutFile("SHORT.LP1", "\"1\"\r\n\"2\"\r\n\"3\"\r\n");
  // A missing name, a name with its extension, a nine-letter name, a file of
  // three lines: each silently back to the menu.
  for (const char* name : {"nosuch", "home.lp1", "abcdefghi", "short"})
    keys.Type(std::string("4\r") + name + "\r").Then([&] { ExpectMenuShown(); });
  keys.Type("4\rhome\ry1\r 5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(fake.printer.bytes, "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n");
  EXPECT_EQ(Untold(),
            "reading the saved label NOSUCH failed: File not found (DIR/NOSUCH.LP1: No such file or directory)\n"
            "reading the saved label HOME.LP1 failed: Bad file name\n"
            "reading the saved label ABCDEFGHI failed: Bad file name\n"
            "reading the saved label SHORT failed: Input past end of file\n");
}

// The print is lost before a name is asked for: told at the end, as a
// name not found is, and the run ends with status 1.
TEST_F(ErrorRouteFlow, ChoiceThreeInAnEmptyDirectoryShowsTheBlinkingNoticeForFourSeconds) {
  keys.Type("3\r").Then([&] {
    ExpectMenuShown();
    EXPECT_TRUE(NoticeShownDuringPause());
    EXPECT_GE(fake.clock.slept, 8000);
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "printing a mailing list failed: File not found\n");
}

TEST_F(ErrorRouteFlow, ChoiceThreeShowsNoNoticeForOtherErrors) {
  PutFile("SMITH.LPI", "\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"e\"\r\n");
  fake.printer.failAt = 0;
  fake.printer.failure = PrinterFailure::kPaperOut;
  keys.Type("3\rabcdefghi\r").Then([&] { ExpectMenuShown(); });
  keys.Type("3\rsmith\r ").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_FALSE(NoticeShownDuringPause());
  EXPECT_GE(fake.clock.slept, 12000);
  EXPECT_EQ(Untold(),
            "printing the list ABCDEFGHI failed: Bad file name\n"
            "printing the list SMITH stopped at label 1 of 1: Out of paper\n");
}

TEST_F(ErrorRouteFlow, AfterChoiceThreeAPrinterErrorInCopiesPausesWithoutANotice) {
  PutFile("SMITH.LPI", "");
  fake.printer.failAt = 3;
  keys.Type("3\rsmith\r ");  // an empty list prints nothing
  keys.Type("1\rabcdef\r\r\r\r\rYN1\r ").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(fake.printer.bytes, "abc");
  EXPECT_EQ(Untold(), "printing 1 copy of a label stopped at copy 1 of 1: Out of paper\n");
  EXPECT_FALSE(NoticeShownDuringPause());
  EXPECT_GE(fake.clock.slept, 8000);
}

TEST_F(ErrorRouteFlow, ASaveErrorWithTheBackToMenuRouteClearsTheMenuInWhiteOnBlue) {
  PutFile("HOME.LP1", kHome);
  std::filesystem::create_directory(directory.path() / "BAD.LP1");
  keys.Type("4\rnosuch\r");
  keys.Type("1\ra\r\r\r\r\rYYbad\r").Then([&] {
    ExpectMenuShown();
    EXPECT_TRUE(RowHasAttribute(Shown(), 3, 1, 80, Colours(15, 1)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 5, 33, 34, Colours(14, 0)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 5, 50, 80, Colours(15, 1)));
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(),
            "reading the saved label NOSUCH failed: File not found (DIR/NOSUCH.LP1: No such file or directory)\n"
            "saving the label BAD failed: Path/File access error (DIR/BAD.LP1: Is a directory)\n");
}

TEST_F(ErrorRouteFlow, AFullDiskWhileAListIsTypedReturnsToACompleteMenu) {
  PutFile("HOME.LP1", kHome);
  // A full disk: no room left below the file-size limit.
  FileSizeLimit limit;
  keys.Type("4\rnosuch\r").Then([&] { limit.Lower(0); });
  keys.Type("2\rfull\rline one\r").Then([&] {
    limit.Lift();
    ExpectMenuShown();
    EXPECT_EQ(ShownRow(1, 33, 20), " Korvan Program v1.8");
    EXPECT_EQ(Shown().RegionTop(), 1);
    EXPECT_EQ(Shown().RegionBottom(), 25);
  });
  keys.Type("2\rnext\rend\r5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(FileBytes("NEXT.LPI"), "");
  EXPECT_EQ(Untold(),
            "reading the saved label NOSUCH failed: File not found (DIR/NOSUCH.LP1: No such file or directory)\n"
            "writing the list FULL stopped at label 1: Disk full (DIR/FULL.LPI: File too large)\n");
}

TEST_F(ErrorRouteFlow, TwentyErrorsInOneRunEachTakeTheRoute) {
  PutFile("HOME.LP1", kHome);
  for (int i = 0; i < 20; ++i) keys.Type("4\rnosuch\r").Then([&] { ExpectMenuShown(); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(ended.untoldFailures.size(), 20u);
}

TEST_F(ErrorRouteFlow, TheEndOfRedirectedInputWithARouteEndsTheProgramInOrder) {
  PutFile("HOME.LP1", kHome);
  fake.host.interactive = false;
  keys.Type("4\rnosuch\r2\rlist\rkept line\r");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(),
            "reading the saved label NOSUCH failed: File not found (DIR/NOSUCH.LP1: No such file or directory)\n"
            "writing the list LIST stopped at label 1: Input past end of file\n");
  // 62 took the route back to the menu; the menu's read then ended the program.
  EXPECT_EQ(FileBytes("LIST.LPI"), "\"kept line\"\r\n");
  ExpectMenuShown();
}

}  // namespace
}  // namespace korvan::testing
