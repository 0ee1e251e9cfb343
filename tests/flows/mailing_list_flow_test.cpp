// Menu choices 2 and 3: typing a mailing list into a file and printing it.

#include <gtest/gtest.h>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

// The two labels of the example list, 83 bytes.
const std::string kTwoLabels =
    "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n"
    "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
const std::string kTwoLabelsPrinted =
    "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n"
    "Bo Ek\r\n  PO Box 7\r\n\r\n\r\n\r\n\r\n";

class MailingListFlow : public FlowTest {
 protected:
  bool ShownStartsRow(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (ShownRow(row).rfind(text, 0) == 0) return true;
    return false;
  }
};

TEST_F(MailingListFlow, TwoLabelsThenTheEndWordGiveTheExampleFile) {
  keys.Type("2\r").Then([&] {
    EXPECT_EQ(ShownRow(3), Pad("Enter a file name using 8 or fewer letters."));
    EXPECT_EQ(Shown().Row(), 4);
    EXPECT_EQ(Shown().Column(), 1);
  });
  keys.Type("smith\r").Then([&] {
    // The file exists as soon as the entry screen is drawn.
    EXPECT_TRUE(FileExists("SMITH.LPI"));
    EXPECT_EQ(ShownRow(6), Pad("Enter information just as it will appear on the label"));
    EXPECT_EQ(ShownRow(7), Pad("Enter <end> at the first line to stop."));
    EXPECT_EQ(ShownRow(8), Pad("You must stay within these lines."));
    EXPECT_EQ(ShownRow(9), Pad("  |________________________________|"));
    EXPECT_EQ(ShownRow(10), Pad("#1 "));
    EXPECT_EQ(Shown().Column(), 4);
  });
  keys.Type("Ann Lee\r4 Elm Road\rOakdale, OH\r\r").Then([&] {
    EXPECT_EQ(ShownRow(14), Pad("#5 "));
    // Every line is in the file as soon as it is typed.
    EXPECT_EQ(FileBytes("SMITH.LPI"), "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n");
  });
  keys.Type("\r").Then([&] {
    EXPECT_EQ(ShownRow(10), Pad("#1 "));
    EXPECT_EQ(ShownRow(11), Pad(""));
    EXPECT_EQ(ShownRow(9), Pad("  |________________________________|"));
  });
  keys.Type("Bo Ek\r  PO Box 7\r\r\r\rend\r").Then([&] { EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab"); });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("SMITH.LPI"), kTwoLabels);
  EXPECT_EQ(kTwoLabels.size(), 83u);
}

TEST_F(MailingListFlow, TheEndWordFirstEmptiesAnExistingList) {
  PutFile("SMITH.LPI", kTwoLabels);
  keys.Type("2\rSmith\rend\r5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("SMITH.LPI"), "");
}

TEST_F(MailingListFlow, OnlyTheExactEndWordOnTheFirstLineStops) {
  keys.Type("2\rx\rEnd\rend\r\r\r\r end\r\r\r\r\rend \r\r\r\r\r\r\r\r\r\rend\r5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("X.LPI"),
            "\"End\"\r\n\"end\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\" end\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\"end \"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

TEST_F(MailingListFlow, LongLinesScrollOnlyRowsTenToTwentyFive) {
  const std::string line(200, 'q');
  keys.Type("2\rlong\r" + line + "\r" + line + "\r" + line + "\r" + line + "\r").Then([&] {
    EXPECT_EQ(ShownRow(9), Pad("  |________________________________|"));
    EXPECT_EQ(ShownRow(1, 33, 20), " Korvan Program v1.8");
    EXPECT_EQ(ShownRow(22), Pad("#5 "));
  });
  keys.Type(line + "\r").Then([&] {
    EXPECT_EQ(Shown().RegionTop(), 10);
    EXPECT_EQ(ShownRow(10), Pad("#1 "));
  });
  keys.Type("end\r").Then([&] {
    EXPECT_EQ(Shown().RegionTop(), 1);
    EXPECT_EQ(Shown().RegionBottom(), 25);
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("LONG.LPI").size(), 5 * (200 + 4u));
}

TEST_F(MailingListFlow, ANameTheFileRulesRefuseEndsWithTheReportWithoutAFile) {
  keys.Type("2\rabcdefghi\r");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_TRUE(ShownStartsRow("Bad file name in line"));
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(MailingListFlow, PrintingTheExampleListGivesTwelveLines) {
  PutFile("SMITH.LPI", kTwoLabels);
  keys.Type("3\r").Then([&] {
    EXPECT_EQ(ShownRow(3).substr(0, 3), "C:\\");
    EXPECT_EQ(ShownRow(4), Pad("SMITH   .LPI"));
    EXPECT_EQ(ShownRow(5).rfind(" ", 0), 0u);
    EXPECT_NE(ShownRow(5).find(" Bytes free"), std::string::npos);
    EXPECT_EQ(ShownRow(22), Pad("Enter filename but not the `.LPI' "));
    EXPECT_EQ(Shown().Column(), 35);
  });
  keys.Type("smith\r").Then([&] {
    EXPECT_EQ(ShownRow(22, 20, 42), " Press any key when the printer is ready. ");
    EXPECT_TRUE(fake.printer.bytes.empty());
  });
  keys.Type("\r5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, kTwoLabelsPrinted);
}

TEST_F(MailingListFlow, AnEmptyListShowsThePromptAndPrintsNothing) {
  PutFile("EMPTY.LPI", "");
  keys.Type("3\rempty\r").Then([&] { EXPECT_EQ(ShownRow(22, 20, 7), " Press "); }).Type("x5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(fake.printer.bytes.empty());
}

TEST_F(MailingListFlow, AListEndingWithAnEofByteAfterItsLastLabelEndsNormally) {
  PutFile("EOF.LPI", kTwoLabels + "\x1A" + "\"never read\"\r\n");
  keys.Type("3\reof\r 5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, kTwoLabelsPrinted);
}

TEST_F(MailingListFlow, AQuoteInsideALineShiftsTheValuesAndTheLastLabelEndsEarly) {
  PutFile("Q.LPI", "\"He said \"hi\"\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n\"b1\"\r\n\"b2\"\r\n\"b3\"\r\n\"b4\"\r\n\"b5\"\r\n");
  keys.Type("3\rq\r ").Then([&] {
    // After the pause of the notice route the menu is back.
    EXPECT_EQ(ShownRow(5, 33, 15), "1. Make one Lab");
  });
  keys.Type("5\ry");
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(Untold(), "printing the list Q stopped at label 3: Input past end of file\n");
  EXPECT_EQ(fake.printer.bytes, "He said \r\nhi\"\"\r\n2\r\n3\r\n4\r\n\r\n5\r\nb1\r\nb2\r\nb3\r\nb4\r\n\r\n");
  EXPECT_GE(fake.clock.slept, 8000);  // the title's pause and the route's
}

}  // namespace
}  // namespace korvan::testing
