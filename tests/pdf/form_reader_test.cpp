// The bytes of a print run read back into whole labels for the label layout:
// six lines a label, the channel's break after 80 printable bytes undone,
// and the form's other bytes; the chunks the bytes come in change nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "pdf/form_reader.h"
#include "tests/support/fake_host.h"

namespace korvan {
namespace {

// Writes each label taken: "[0] Ann Lee|4 Elm Road" (trailing empty lines
// left out, a line cut short by the limit shows +N).
class RecordingTaker : public LabelTaker {
 public:
  bool TakeLabel(std::int64_t label, const LabelText& text) override {
    std::string lines;
    int last = -1;
    for (int n = 0; n < kLinesPerLabel; ++n) {
      if (!text.lines[static_cast<std::size_t>(n)].empty()) last = n;
    }
    for (int n = 0; n <= last; ++n) {
      if (n > 0) lines += "|";
      lines += text.lines[static_cast<std::size_t>(n)];
      if (text.beyond[static_cast<std::size_t>(n)] > 0) lines += "+" + std::to_string(text.beyond[static_cast<std::size_t>(n)]);
    }
    log.append(log.empty() ? "" : " | ").append("[").append(std::to_string(label)).append("] ").append(lines);
    return failAt != label;
  }
  std::string log;
  std::int64_t failAt = -1;
};

std::string Read(const std::string& bytes, std::size_t chunk) {
  RecordingTaker taker;
  FormReader reader(taker);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t size = std::min(chunk, bytes.size() - at);
    EXPECT_EQ(reader.Feed(bytes.data() + at, size), size);
  }
  EXPECT_TRUE(reader.Flush());
  return taker.log + " (" + std::to_string(reader.LabelsUsed()) + " used)";
}

// The bytes the channel sends for these label lines, five and an empty one.
std::string Channel(const std::vector<std::array<Text, 5>>& labels) {
  testing::CapturingPrinter printer;
  PrinterChannel channel(printer);
  for (const auto& label : labels) channel.SendLines(label, 1);
  return printer.bytes;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

TEST(FormReaderTest, ReadsWholeLabelsWithTheChannelsBreakUndone) {
  const std::string x80(80, 'x'), y81(81, 'y'), z255(255, 'z');
  const std::vector<ReaderCase> cases = {
      {"nothing is no label", "", " (0 used)"},
      {"the example label", Channel({{"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""}}),
       "[0] Ann Lee|4 Elm Road|Oakdale, OH (1 used)"},
      {"an empty label is still a label", Channel({{"", "", "", "", ""}, {"B", "", "", "", ""}}), "[0]  | [1] B (2 used)"},
      {"80 characters: the break and the line end", Channel({{x80, "next", "", "", ""}, {"B", "", "", "", ""}}),
       "[0] " + x80 + "|next | [1] B (2 used)"},
      {"81 characters are one line", Channel({{y81, "next", "", "", ""}, {"B", "", "", "", ""}}),
       "[0] " + y81 + "|next | [1] B (2 used)"},
      {"255 characters, broken twice, are one line", Channel({{"a", "b", "c", "d", z255}, {"B", "", "", "", ""}}),
       "[0] a|b|c|d|" + z255 + " | [1] B (2 used)"},
      {"an 80-character line then an empty one", Channel({{x80, "", "third", "", ""}}), "[0] " + x80 + "||third (1 used)"},
      {"leading spaces keep their columns", Channel({{"Bo Ek", "  PO Box 7", "", "", ""}}), "[0] Bo Ek|  PO Box 7 (1 used)"},
      {"CR overprints: the later glyph stands", "abc\rX\r\n\r\n\r\n\r\n\r\n\r\n", "[0] Xbc (1 used)"},
      {"a tab to the next multiple of 8", "a\tb\r\n\r\n\r\n\r\n\r\n\r\n", "[0] a       b (1 used)"},
      {"a backspace one column back", "abc\b\bX\r\n\r\n\r\n\r\n\r\n\r\n", "[0] aXc (1 used)"},
      {"a form feed ends the label", "A\r\n\fB\r\n", "[0] A | [1] B (2 used)"},
      {"LF goes down and not back", "ab\ncd\r\n\r\n\r\n\r\n\r\n", "[0] ab|  cd (1 used)"},
      {"a CR without its LF after the 80th byte is the text's own", x80 + "\rQ\r\n\r\n\r\n\r\n\r\n\r\n",
       "[0] Q" + x80.substr(1) + " (1 used)"},
      {"a label that the run ends in the middle of", "Ann\r\n4 Elm", "[0] Ann|4 Elm (1 used)"},
  };
  for (const ReaderCase& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, c.bytes.size() + 1}) {
      EXPECT_EQ(Read(c.bytes, chunk), c.expected) << c.name << ", in chunks of " << chunk;
    }
  }
}

TEST(FormReaderTest, ALineBeyondTheLimitIsCountedNotKept) {
  std::string line(LabelText::kMostCharacters + 5, 'w');
  for (std::size_t n = 80; n < line.size(); n += 82) line.insert(n, "\r\n");  // breaks as the channel's
  const std::string expected = std::string(LabelText::kMostCharacters, 'w') + "+5";
  EXPECT_EQ(Read(line + "\r\n\r\n\r\n\r\n\r\n\r\n", 100), "[0] " + expected + " (1 used)");
}

TEST(FormReaderTest, ATakerThatFailsStopsTheReadingAtThatByte) {
  RecordingTaker taker;
  taker.failAt = 1;
  FormReader reader(taker);
  const std::string bytes = Channel({{"A", "", "", "", ""}, {"B", "", "", "", ""}, {"C", "", "", "", ""}});
  // Label 1 ends with the last byte of its six lines: the 12th CR LF.
  const std::size_t taken = reader.Feed(bytes.data(), bytes.size());
  EXPECT_EQ(taken, bytes.find("C") - 1);
  EXPECT_EQ(taker.log, "[0] A | [1] B");
}

}  // namespace
}  // namespace korvan
