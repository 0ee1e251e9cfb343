// Menu choice 4: printing a saved label.

#include <gtest/gtest.h>

#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

std::string Pad(const std::string& text, std::size_t width = 80) { return text + std::string(width - text.size(), ' '); }

const std::string kHome = "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n";

class SavedLabelFlow : public FlowTest {};

TEST_F(SavedLabelFlow, TheSavedLabelIsShownInTheBoxAndPrinted) {
  PutFile("HOME.LP1", kHome);
  keys.Type("4\r").Then([&] {
    EXPECT_EQ(ShownRow(4).substr(0, 3), "C:\\");
    EXPECT_EQ(ShownRow(5), Pad("HOME    .LP1"));
    EXPECT_NE(ShownRow(6).find(" Bytes free"), std::string::npos);
    EXPECT_EQ(ShownRow(22), Pad(std::string(19, ' ') + " Enter name but not the extension ? "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 53, Colours(15, 4)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 54, 55, Colours(15, 1)));
    EXPECT_EQ(Shown().Column(), 56);
  });
  keys.Type("Home\r").Then([&] {
    const TextScreen& s = Shown();
    const char* lines[] = {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""};
    for (int n = 0; n < 5; ++n) {
      EXPECT_EQ(RowText(s, 12 + n), Pad(std::string(24, ' ') + Pad(lines[n], 34)));
      EXPECT_TRUE(RowHasAttribute(s, 12 + n, 24, 58, Colours(0, 15)));
    }
    EXPECT_EQ(RowText(s, 22), Pad("    This label will now be printed, is it correct? Y/N"));
    EXPECT_EQ(s.GetCursorShape(), CursorShape::kHidden);
  });
  keys.Type("y2\r 5\ry");
  EXPECT_EQ(Run(), 0);
  const std::string label = "Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n";
  EXPECT_EQ(fake.printer.bytes, label + label);
}

TEST_F(SavedLabelFlow, AnotherKeyLeadsIntoTheCorrectnessQuestionAndCanSaveAgain) {
  PutFile("HOME.LP1", kHome);
  keys.Type("4\rhome\r\r").Then([&] {
    EXPECT_EQ(ShownRow(22), Pad("    This label will Is all the information correct? Y/N "));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 5, 19, Colours(15, 0)));
    EXPECT_TRUE(RowHasAttribute(Shown(), 22, 20, 56, Colours(15, 1)));
  });
  keys.Type("Y").Then([&] { EXPECT_EQ(ShownRow(22), Pad("    This label will Save this label? Y/N ")); });
  keys.Type("Ycopy\r0\r 5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("COPY.LP1"), kHome);
}

TEST_F(SavedLabelFlow, NoStartsANewLabel) {
  PutFile("HOME.LP1", kHome);
  keys.Type("4\rhome\rn").Then([&] {
    EXPECT_EQ(Shown().Row(), 12);
    EXPECT_EQ(Shown().Column(), 24);
    EXPECT_EQ(ShownRow(12, 24, 35), Pad("", 35));
  });
  keys.Type("z\r\r\r\r\rYN1\r 5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes, "z\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SavedLabelFlow, ALineTooLongForItsRowStartsOnTheNextOne) {
  PutFile("WIDE.LP1", "\"" + std::string(60, 'a') + "\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"e\"\r\n");
  keys.Type("4\rwide\r").Then([&] {
    // Its own row keeps only the box; the next line is written over it.
    EXPECT_EQ(ShownRow(12), Pad(""));
    EXPECT_EQ(ShownRow(13), Pad(std::string(24, 'a') + "b" + std::string(35, 'a')));
    EXPECT_TRUE(RowHasAttribute(Shown(), 13, 1, 60, Colours(0, 15)));
  });
  keys.Type("n").Type("\r\r\r\r\rYN0\r 5\ry");
  EXPECT_EQ(Run(), 0);
}

}  // namespace
}  // namespace korvan::testing
