// Menu choice 3 over lists of every shape: the labels whose lines are common
// go from the file's read window straight to the printer, the rest by the
// reading rule, and the printer gets exactly what reading each label by the
// rule and sending it line by line gives, wherever the host's reads and the
// printer's writes fall, with the same error at the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/screen_loop.h"
#include "console/printer_channel.h"
#include "console/program_end.h"
#include "console/run_time_error.h"
#include "files/field_reader.h"
#include "tests/files/memory_file_system.h"
#include "tests/support/fake_host.h"

namespace korvan::testing {
namespace {

std::size_t FieldCount(const std::string& bytes) {
  MemoryByteSource source(bytes);
  std::size_t fields = 0;
  while (ReadFieldFrom(source)) ++fields;
  return fields;
}

// A list of mostly plain lines of every length below 80, among them lines
// the printer breaks or the reading rule reads its own way, in a fixed
// pseudo-random order: whole labels of about `size` bytes, then `tail`.
std::string MixedList(std::size_t size, std::uint32_t seed, const std::string& tail) {
  const std::string others[] = {
      "\"" + std::string(80, 'E') + "\"\r\n",     // broken after its 80th byte
      "\"" + std::string(81, 'F') + "\"\r\n",
      "\"" + std::string(200, 'G') + "\"\r\n",
      "\"He said \"hi\"\"\r\n",                   // values shift from here on
      std::string("\"A\0B\"\r\n", 7),             // NUL dropped
      "\"tab\there\"\r\n",                        // a control byte the printer sends
      "\"two\r\nlines\"\r\n",                     // CR LF inside the quotes
      "\"one\",\"two\"\r\n",                      // two fields on a line
      "unquoted , \r\n",
      "\"spaced\"  \r\n",
      "\"lf only\"\n",
  };
  std::string list;
  std::uint32_t state = seed;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  while (list.size() < size) {
    if (next(100) < 4) {
      list += others[next(static_cast<std::uint32_t>(std::size(others)))];
      continue;
    }
    const std::size_t length = next(3) == 0 ? 0 : next(80);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(next(8) == 0 ? 0x80 + next(128) : 'a' + next(26));
    list += "\"" + text + "\"\r\n";
  }
  while (FieldCount(list) % 5 != 0) list += "\"pad\"\r\n";
  return list + tail;
}

// What the rule gives: each label read whole from memory and sent line by
// line, then its empty line; and the error that ends the reading, 0 if none.
std::string RulePrinted(const std::string& list, int& error) {
  CapturingPrinter printer;
  PrinterChannel channel(printer);
  MemoryByteSource source(list);
  error = 0;
  channel.BeginRun();
  for (;;) {
    LabelRecord label;
    std::size_t read = 0;
    for (; read < label.size(); ++read) {
      std::optional<LabelLine> field = ReadFieldFrom(source);
      if (!field) break;
      label[read] = *field;
    }
    if (read == 0) break;
    if (read < label.size()) {
      error = kInputPastEndOfFile;
      break;
    }
    channel.SendLines(label, 1);
  }
  channel.EndRun();
  return printer.bytes;
}

struct ListCase {
  const char* name;
  std::size_t largestRead;  // the most bytes one host read gives
  std::uint32_t seed;
  std::string tail;
  int error;  // that the list ends with
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ListPrinting : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListPrinting, GivesThePrinterWhatTheRuleGivesLabelByLabel) {
  const ListCase& c = GetParam();
  MemoryFileSystem files;
  files.largestRead = c.largestRead;
  files.entries = {{"LIST.LPI", false, true}};
  const std::string list = MixedList(400 * 1024, c.seed, c.tail);
  files.files["C:\\LABELS\\LIST.LPI"] = list;
  FakeHost fake(files);
  fake.keys.Type("3\rlist\r 5\ry");
  const int status = RunProgram(fake.host);

  int error = -1;
  const std::string expected = RulePrinted(list, error);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(status, error == 0 ? 0 : kExitFailed);
  ASSERT_GT(expected.size(), 4 * kPrinterWriteSize);
  EXPECT_TRUE(fake.printer.bytes == expected) << fake.printer.bytes.size() << " bytes printed of " << expected.size();
  // Every write but the last is a whole one.
  EXPECT_EQ(static_cast<std::size_t>(fake.printer.writes), (expected.size() + kPrinterWriteSize - 1) / kPrinterWriteSize);
  EXPECT_EQ(fake.printer.largestWrite, kPrinterWriteSize);
  // The notice route's pause follows an error; the title's comes first.
  EXPECT_EQ(fake.clock.slept >= 8000, error != 0) << "error " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListPrinting,
    ::testing::Values(ListCase{"WholeWindows", 64 * 1024, 1, "", 0}, ListCase{"WindowsOfOddSize", 65535, 2, "", 0},
                      ListCase{"SmallWindows", 1000, 3, "", 0}, ListCase{"SevenByteWindows", 7, 4, "", 0},
                      ListCase{"EndingInsideALabel", 64 * 1024, 5, "\"one\"\r\n\"two\"\r\n", kInputPastEndOfFile},
                      ListCase{"EndingWithAnEndMark", 1000, 6, "\x1A\"never read\"\r\n", 0}),
    [](const ::testing::TestParamInfo<ListCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan::testing
