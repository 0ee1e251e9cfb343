// Menu choices 1 to 4 in the built program, in a pseudo-terminal, printing
// to a file: what the user sees at each step and the bytes the printer gets.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/screen_picture.h"
#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_terminal.h"

namespace korvan::testing {
namespace {


class LabelFlowsEndToEnd : public ::testing::Test {
 protected:
  RunOptions Run() const { return Korvan(directory.path(), {{"KORVAN_LPT1", Printed()}}); }
  std::string Printed() const { return (directory.path() / "printer.out").string(); }
  static void ExpectCells(const PtyTerminal& terminal, int row, int first, int last, int foreground, int background) {
    for (int column = first; column <= last; ++column) {
      const ShownCell cell = terminal.CellAt(row, column);
      EXPECT_EQ(DosColour(cell.background), background) << "row " << row << ", column " << column;
      if (cell.glyph != U' ') {
        EXPECT_EQ(DosColour(cell.foreground), foreground) << "row " << row << ", column " << column;
      }
    }
  }

  TemporaryDirectory directory;
};

TEST_F(LabelFlowsEndToEnd, TheTypicalRequestPrintsThreeCopiesToAFile) {
  PtyTerminal terminal(Run());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Send("1\r");
  ASSERT_TRUE(terminal.WaitForText(16, 15, "Line # 5")) << terminal.ScreenText();
  terminal.Send("Ann Lee\r4 Elm Road\rOakdale, OH\r\r\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Is all the information correct? Y/N ")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.RowText(12).substr(14, 20), "Line # 1 Ann Lee    ");
  ExpectCells(terminal, 12, 24, 58, 0, 7);
  ExpectCells(terminal, 22, 20, 56, 15, 1);
  EXPECT_FALSE(terminal.CursorVisible());

  terminal.Send("YN");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Print how many? ")) << terminal.ScreenText();
  terminal.Send("3\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
  ExpectCells(terminal, 22, 20, 61, 15, 5);
  terminal.Send(" ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  const std::string label = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  EXPECT_EQ(ReadBytes(Printed()), label + label + label);

  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(LabelFlowsEndToEnd, AListTypedPrintedAndASavedLabelShownAndPrinted) {
  {
    std::ofstream saved(directory.path() / "HOME.LP1", std::ios::binary);
    saved << "\"Cy Dale\"\r\n\"9 Oak St\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
  }
  PtyTerminal terminal(Run());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();

  terminal.Send("2\rsmith\r");
  ASSERT_TRUE(terminal.WaitForText(10, 1, "#1 ")) << terminal.ScreenText();
  terminal.Send("Ann Lee\r4 Elm Road\rOakdale, OH\r\r\rBo Ek\r  PO Box 7\r\r\r\rend\r");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI").size(), 83u);

  terminal.Send("3\r");
  ASSERT_TRUE(terminal.WaitForText(22, 1, "Enter filename but not the `.LPI' ")) << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(4).substr(0, 18), "SMITH   .LPI      ");
  terminal.Send("smith\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
  terminal.Send("\r");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  const std::string list =
      "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n"
      "Bo Ek\r\n  PO Box 7\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(ReadBytes(Printed()), list);

  terminal.Send("4\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Enter name but not the extension ? ")) << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(5).substr(0, 12), "HOME    .LP1");
  terminal.Send("home\r");
  ASSERT_TRUE(terminal.WaitForText(22, 5, "This label will now be printed, is it correct? Y/N")) << terminal.ScreenText();
  terminal.Settle();
  EXPECT_EQ(terminal.RowText(12).substr(23, 10), " Cy Dale  ");
  EXPECT_EQ(terminal.RowText(13).substr(23, 10), " 9 Oak St ");
  ExpectCells(terminal, 12, 24, 58, 0, 7);
  terminal.Send("y");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Print how many? ")) << terminal.ScreenText();
  terminal.Send("1\r ");
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(ReadBytes(Printed()), list + "Cy Dale\r\n9 Oak St\r\n\r\n\r\n\r\n\r\n");

  terminal.Send("5\ry");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
}  // namespace korvan::testing
