// The file slot takes runs of plain bytes, and whole quoted fields, from its
// read window at once: a value that the window's edge cuts must read as if
// the file came whole, and a NUL or a 1Ah byte at any place must stop the
// run as a single byte would, a field at a time or a label at a time.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_time_error.h"
#include "files/file_channel.h"
#include "tests/files/memory_file_system.h"
#include "tests/support/raised_error.h"

namespace korvan {
namespace {

using testing::ErrorOf;
using testing::MemoryFileSystem;

// How the fields are asked for: one at a time; five at a time, as a list is
// printed; or five at a time with the plain lines taken first from the
// window when a label has them, as the printing flow does.
enum class Asked { kByField, kByLabel, kCommonLinesFirst };

struct WindowCase {
  const char* name;
  std::size_t largestRead;  // the most bytes one host read gives
  Asked asked;
};

void PrintTo(const WindowCase& window, std::ostream* out) { *out << window.name; }

class FileChannelWindow : public ::testing::TestWithParam<WindowCase> {
 protected:
  // The fields read as the printing flow reads them, and the error that
  // stopped the reading (0 for none).
  std::vector<std::string> Read(const std::string& bytes, int& error) {
    files.largestRead = GetParam().largestRead;
    files.files["C:\\LABELS\\LIST.LPI"] = bytes;
    channel.OpenForReading("list", ".lpi");
    std::vector<std::string> fields;
    error = 0;
    // A field that was not read keeps this.
    const std::string unread = "\x01unread";
    LabelRecord label;
    const Asked asked = GetParam().asked;
    try {
      while (!channel.AtFileEnd()) {
        std::vector<std::string> texts;
        PlainLineScan lines = asked == Asked::kCommonLinesFirst ? channel.PlainLines(80) : PlainLineScan();
        if (lines.Next(5, [&texts](std::string_view text) { texts.emplace_back(text); })) {
          fields.insert(fields.end(), texts.begin(), texts.end());
          channel.TakeThrough(lines);
        } else if (asked != Asked::kByField) {
          label.fill(unread);
          channel.ReadFieldsInto(label);
          fields.insert(fields.end(), label.begin(), label.end());
        } else {
          for (int i = 0; i < 5; ++i) fields.push_back(channel.ReadField());
        }
      }
    } catch (const RunTimeError& raised) {
      error = raised.number;
      for (const std::string& line : label)
        if (asked != Asked::kByField && line != unread) fields.push_back(line);
    }
    channel.CloseQuietly();
    return fields;
  }

  MemoryFileSystem files;
  FileChannel channel{files};
};

TEST_P(FileChannelWindow, LongValuesReadWhole) {
  const std::string longLine(300, 'x');
  std::string bytes;
  std::vector<std::string> want;
  for (int label = 0; label < 3; ++label) {
    for (const std::string& line : {std::string("Ann Lee"), longLine, std::string(), std::string("  PO Box 7"),
                                    std::string(1, static_cast<char>(0xDB))}) {
      bytes += "\"" + line + "\"\r\n";
      want.push_back(line);
    }
  }
  int error = -1;
  EXPECT_EQ(Read(bytes, error), want);
  EXPECT_EQ(error, 0);
}

TEST_P(FileChannelWindow, NulIsDroppedAndTheEndMarkEndsTheData) {
  using namespace std::string_literals;
  const std::string bytes = "\"A\0B\"\r\n\"\0\0\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n"s +
                            "\"Bo\x1a" "Ek\"\r\n\"not read\"\r\n";
  int error = -1;
  const std::vector<std::string> fields = Read(bytes, error);
  EXPECT_EQ(fields, (std::vector<std::string>{"AB", "", "C", "D", "E", "Bo"}));
  EXPECT_EQ(error, kInputPastEndOfFile);
}

TEST_P(FileChannelWindow, AValueWithoutItsClosingQuoteEndsAtTheEndOfTheFile) {
  int error = -1;
  const std::vector<std::string> fields = Read("\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"five and more", error);
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "2", "3", "4", "five and more"}));
  EXPECT_EQ(error, 0);
}

TEST_P(FileChannelWindow, AClosingQuoteThatEndsTheFileIsNotFollowedByWhatTheWindowHeldBefore) {
  // Three labels that fill a window, with a comma at its 20th byte, then a
  // label whose last field ends the file at its closing quote: a window of
  // that label alone still holds the comma just past the quote.
  std::string bytes = "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\"\r\n";
  for (int field = 0; field < 8; ++field) bytes += "\"" + std::string(7000, 'x') + "\"\r\n";
  bytes += "\"" + std::string(64 * 1024 - bytes.size() - 4, 'y') + "\"\r\n";
  ASSERT_EQ(bytes.size(), 64u * 1024);
  bytes += "\"V\",\"W\",\"X\",\"Y\",\"Z\"";
  std::vector<std::string> want;
  MemoryByteSource source(bytes);
  while (std::optional<LabelLine> field = ReadFieldFrom(source)) want.push_back(*field);
  ASSERT_EQ(want.size(), 20u);
  int error = -1;
  EXPECT_EQ(Read(bytes, error), want);
  EXPECT_EQ(error, 0);
}

TEST_P(FileChannelWindow, CommonLinesOnEitherSideOfTheWindowsEdgeReadAsTheRuleReadsThem) {
  // Labels of plain lines of 0 to 79 bytes, with now and then one that is
  // not (80 bytes, a tab, a comma between two fields), over three windows:
  // the window's edge falls in every part of a label, and the plain lines
  // before and after a label read by the rule are taken as well.
  std::string bytes;
  for (int n = 0; bytes.size() < 3 * 64 * 1024; ++n) {
    const std::size_t size = static_cast<std::size_t>(n * 37 % 80);
    bytes += "\"" + std::string(size, static_cast<char>('a' + n % 26)) + "\"\r\n";
    if (n % 97 == 0) bytes += "\"" + std::string(80, 'L') + "\"\r\n";
    if (n % 89 == 0) bytes += "\"tab\there\"\r\n";
    if (n % 83 == 0) bytes += "\"one\",\"two\"\r\n";
  }
  std::vector<std::string> want;
  MemoryByteSource source(bytes);
  while (std::optional<LabelLine> field = ReadFieldFrom(source)) want.push_back(*field);
  int error = -1;
  std::vector<std::string> fields = Read(bytes, error);
  // The list may end within a label: its fields read are kept, then 62.
  EXPECT_EQ(error, want.size() % 5 == 0 ? 0 : kInputPastEndOfFile);
  EXPECT_TRUE(fields == want) << fields.size() << " fields read of " << want.size();
}

TEST_P(FileChannelWindow, EveryShapeOfFieldReadsAsTheRuleReadsItFromMemory) {
  // Quoted fields after a comma, with spaces around, with a CR alone, and
  // unquoted ones, so that whole fields taken at once and fields taken byte
  // by byte alternate within a label.
  const std::string bytes =
      "\"A\",\"B\"\r\nC , D\r\n  \"E\"  \r\n\"F\"\r\"G\"\r\n\"H\",I,\"J\"\r\n"
      "\"K\"x\r\n\"L\"\r\n\"\"\r\n\"M\" ,\"N\"\r\n\"O\"\r\n\"P\"\r\n\"Q\"\r\n\"R\"\r\n";
  std::vector<std::string> want;
  MemoryByteSource source(bytes);
  while (std::optional<LabelLine> field = ReadFieldFrom(source)) want.push_back(*field);
  ASSERT_EQ(want.size() % 5, 0u) << want.size() << " fields";
  int error = -1;
  EXPECT_EQ(Read(bytes, error), want);
  EXPECT_EQ(error, 0);
}

TEST(FileChannelMarks, EachWindowIsMarkedAfresh) {
  // Windows of one label each, their LFs in the same places: the second's
  // last line holds a quote, which only its own marks show.
  const std::string line = "\"abcdefghijkl\"\r\n";
  const std::string plain = line + line + line + line + line;
  const std::string bytes = plain + line + line + line + line + "\"abc\"efghijkl\"\r\n" + plain;
  MemoryFileSystem files;
  files.largestRead = plain.size();
  files.files["C:\\LABELS\\LIST.LPI"] = bytes;
  FileChannel channel(files);
  channel.OpenForReading("list", ".lpi");
  std::vector<std::string> fields;
  LabelRecord label;
  EXPECT_EQ(ErrorOf([&] {
              while (!channel.AtFileEnd()) {
                std::vector<std::string> texts;
                PlainLineScan lines = channel.PlainLines(80);
                if (lines.Next(5, [&texts](std::string_view text) { texts.emplace_back(text); })) {
                  channel.TakeThrough(lines);
                  fields.insert(fields.end(), texts.begin(), texts.end());
                } else {
                  channel.ReadFieldsInto(label);
                  fields.insert(fields.end(), label.begin(), label.end());
                }
              }
            }),
            kInputPastEndOfFile);
  std::vector<std::string> want;
  MemoryByteSource source(bytes);
  while (std::optional<LabelLine> field = ReadFieldFrom(source)) want.push_back(*field);
  ASSERT_EQ(want.size(), 16u) << "the quote shifts the values: a fourth label ends early";
  want.resize(15);
  EXPECT_EQ(fields, want);
}

INSTANTIATE_TEST_SUITE_P(Reads, FileChannelWindow,
                         ::testing::Values(WindowCase{"OneByteAtATime", 1, Asked::kByField},
                                           WindowCase{"TwoBytes", 2, Asked::kByField},
                                           WindowCase{"SevenBytes", 7, Asked::kByField},
                                           WindowCase{"WholeWindow", 64 * 1024, Asked::kByField},
                                           WindowCase{"SevenBytesByLabel", 7, Asked::kByLabel},
                                           WindowCase{"WholeWindowByLabel", 64 * 1024, Asked::kByLabel},
                                           WindowCase{"SevenBytesCommonLinesFirst", 7, Asked::kCommonLinesFirst},
                                           WindowCase{"OddPiecesCommonLinesFirst", 1000, Asked::kCommonLinesFirst},
                                           WindowCase{"WholeWindowCommonLinesFirst", 64 * 1024, Asked::kCommonLinesFirst}),
                         [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

}  // namespace
}  // namespace korvan
