// The file slot takes runs of plain bytes, and whole quoted fields, from its
// read window at once: a value that the window's edge cuts must read as if
// the file came whole, and a NUL or a 1Ah byte at any place must stop the
// run as a single byte would, a field at a time or a label at a time.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/run_time_error.h"
#include "files/file_channel.h"
#include "tests/files/memory_file_system.h"

namespace korvan {
namespace {

using testing::MemoryFileSystem;

struct WindowCase {
  const char* name;
  std::size_t largestRead;  // the most bytes one host read gives
  bool byLabel;             // five fields at a time, as a list is printed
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
    try {
      while (!channel.AtFileEnd()) {
        if (GetParam().byLabel) {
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
        if (GetParam().byLabel && line != unread) fields.push_back(line);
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

INSTANTIATE_TEST_SUITE_P(Reads, FileChannelWindow,
                         ::testing::Values(WindowCase{"OneByteAtATime", 1, false}, WindowCase{"TwoBytes", 2, false},
                                           WindowCase{"SevenBytes", 7, false},
                                           WindowCase{"WholeWindow", 64 * 1024, false},
                                           WindowCase{"SevenBytesByLabel", 7, true},
                                           WindowCase{"WholeWindowByLabel", 64 * 1024, true}),
                         [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

}  // namespace
}  // namespace korvan
