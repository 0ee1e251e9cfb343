// A list read as it is printed, its plain lines taken straight from the
// read window, over arbitrary bytes and host reads of any size.
//
// Properties: every way of marking gives the window the marks of the plain
// one; each text the scan gives is a plain line's; the fields read a label
// at a time, plain lines first and the rest by the rule, are the fields the
// rule reads from memory, and the reading ends as the rule's does, with 62
// for a label cut short.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_time_error.h"
#include "files/field_reader.h"
#include "files/file_channel.h"
#include "files/plain_lines.h"
#include "fuzz/fuzz_check.h"
#include "tests/files/memory_file_system.h"

namespace korvan {
namespace {

void CheckMarks(const std::string& bytes) {
  std::string window = bytes;
  window.append(kWindowSpare, '\n');  // LFs after the end, which are no line ends
  std::vector<std::uint64_t> lineEnds(MarkWords(bytes.size())), stray(MarkWords(bytes.size()));
  MarkLinesBy(Marking::kBytewise, window.data(), bytes.size(), lineEnds.data(), stray.data());
  for (const Marking marking : {Marking::kSse2, Marking::kAvx2}) {
    if (!MarkingAvailable(marking)) continue;
    std::vector<std::uint64_t> otherEnds(lineEnds.size()), otherStray(stray.size());
    MarkLinesBy(marking, window.data(), bytes.size(), otherEnds.data(), otherStray.data());
    KORVAN_CHECK(otherEnds == lineEnds && otherStray == stray, "every way of marking gives the same marks");
  }
}

// A plain line's text: no byte below 32 and no quote.
bool PlainText(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == '"') return false;
  return true;
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  // Host reads of 1 to 256 bytes, or of the whole window.
  const std::uint8_t piece = in.Next();
  const std::string bytes = in.Rest();
  CheckMarks(bytes);

  // The rule from memory, read as a list is: five fields while the data has
  // not ended, until a label is cut short.
  std::vector<LabelLine> want;
  int wantError = 0;
  MemoryByteSource source(bytes);
  while (wantError == 0 && source.Peek() != ByteSource::kEndOfData) {
    std::vector<LabelLine> fields;
    for (std::optional<LabelLine> field; fields.size() < 5 && (field = ReadFieldFrom(source));) fields.push_back(*field);
    if (fields.size() < 5) wantError = kInputPastEndOfFile;
    else want.insert(want.end(), fields.begin(), fields.end());
  }

  testing::MemoryFileSystem files;
  files.largestRead = piece == 0 ? bytes.size() + 1 : piece;
  files.files["C:\\LABELS\\LIST.LPI"] = bytes;
  FileChannel channel(files);
  channel.OpenForReading("list", ".lpi");
  std::vector<LabelLine> fields;
  LabelRecord label;
  int error = 0;
  try {
    // Each label takes one byte at least: more labels than bytes is a loop.
    for (std::size_t labels = 0; !channel.AtFileEnd(); ++labels) {
      KORVAN_CHECK(labels <= bytes.size(), "reading until the end terminates");
      std::vector<LabelLine> texts;
      PlainLineScan lines = channel.PlainLines(80);
      if (lines.Next(5, [&texts](std::string_view text) {
            KORVAN_CHECK(PlainText(text) && text.size() < 80, "a text given is a plain line's, under the limit");
            texts.emplace_back(text);
          })) {
        channel.TakeThrough(lines);
        fields.insert(fields.end(), texts.begin(), texts.end());
      } else {
        channel.ReadFieldsInto(label);
        fields.insert(fields.end(), label.begin(), label.end());
      }
    }
  } catch (const RunTimeError& raised) {
    error = raised.number;
  }
  KORVAN_CHECK(error == wantError, "the reading ends as the rule's does");
  KORVAN_CHECK(fields == want, "the fields of every whole label are those the rule reads from memory");
  return 0;
}
