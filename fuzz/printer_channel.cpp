// The printer channel over arbitrary lines, one at a time or in batches, with
// a device that fails its opening, takes bytes in pieces, and fails or stalls
// at chosen bytes.
//
// The stream is checked against a model of the byte rules: the device gets
// exactly the model's bytes, every line's bytes in order; a failure at byte k
// leaves exactly k bytes sent, raises the number of its kind and keeps the
// column of the bytes before it; a failed opening sends nothing and the next
// line opens again. In the stream every CR has its LF right after it (but
// where the LF itself failed), and no printer line passes 80 columns.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

constexpr char kLf = '\n';

// A failure at byte `at` of everything the device has taken; kNone there
// means the device takes nothing and says nothing, which the channel reports
// as an I/O error.
struct FailurePoint {
  std::size_t at;
  PrinterFailure kind;
};

class FuzzPrinter : public PrinterDevice {
 public:
  PrinterFailure Open() override {
    ++opens;
    if (openFailures > 0) {
      --openFailures;
      return PrinterFailure::kUnavailable;
    }
    KORVAN_CHECK(!open, "the device is opened once while it stays open");
    open = true;
    return PrinterFailure::kNone;
  }
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override {
    KORVAN_CHECK(open, "bytes go only to an open device");
    KORVAN_CHECK(size > 0, "no empty write");
    written = std::min(size, piece);
    if (!points.empty() && points.front().at < bytes.size() + written) {
      const FailurePoint point = points.front();
      written = point.at - bytes.size();
      if (point.kind != PrinterFailure::kNone || written == 0) points.pop_front();
      bytes.append(data, written);
      return point.kind;
    }
    bytes.append(data, written);
    return PrinterFailure::kNone;
  }
  PrinterFailure EndRun(bool) override { return PrinterFailure::kNone; }
  void Close() override { open = false; }

  std::string bytes;
  std::deque<FailurePoint> points;  // in order of `at`
  std::size_t piece = 1;            // bytes taken at most by one write
  int openFailures = 0;
  int opens = 0;
  bool open = false;
};

// The byte rules, one byte at a time: the column, the LF after every CR and
// the CR once a printer line holds 80 printable bytes.
void SendByte(std::string& stream, int& column, unsigned char b) {
  stream.push_back(static_cast<char>(b));
  if (b >= 32) ++column;
  else if (b == 13) column = 0;
  else if (b == 8 && column > 0) --column;
  if (b == 13) stream.push_back(kLf);
  if (b >= 32 && column == 80) SendByte(stream, column, 13);
}

void SendModelLine(std::string& stream, int& column, const Text& text) {
  if (column != 0 && static_cast<int>(text.size()) > 80 - column) SendByte(stream, column, 13);
  for (char c : text) SendByte(stream, column, static_cast<unsigned char>(c));
  SendByte(stream, column, 13);
}

int ColumnAfter(const std::string& bytes, int column) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32) ++column;
    else if (b == 13) column = 0;
    else if (b == 8 && column > 0) --column;
  }
  return column;
}

int NumberOf(PrinterFailure kind) {
  switch (kind) {
    case PrinterFailure::kUnavailable: return 68;
    case PrinterFailure::kNotReady: return 24;
    case PrinterFailure::kFault: return 25;
    case PrinterFailure::kPaperOut: return 27;
    default: return 57;
  }
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  FuzzPrinter printer;
  const std::uint8_t setup = in.Next();
  printer.openFailures = setup & 3;
  printer.piece = (setup >> 2 & 7) == 7 ? 1 : 1 + (setup >> 2 & 7) * 97;
  const int pointCount = setup >> 5 & 3;
  std::vector<FailurePoint> points;
  for (int i = 0; i < pointCount; ++i) {
    const std::size_t at = (static_cast<std::size_t>(in.Next()) << 8 | in.Next()) % 2048;
    points.push_back({at, static_cast<PrinterFailure>(in.Next() % 6)});
  }
  std::sort(points.begin(), points.end(), [](const FailurePoint& a, const FailurePoint& b) { return a.at < b.at; });
  // One failure a byte: a second one there could never be reached.
  points.erase(std::unique(points.begin(), points.end(), [](const FailurePoint& a, const FailurePoint& b) { return a.at == b.at; }),
               points.end());
  printer.points.assign(points.begin(), points.end());

  // Lines: a flag byte (bit 0: goes with the lines before it in one batch),
  // a length, the bytes.
  std::vector<std::vector<Text>> batches;
  while (!in.Empty()) {
    const std::uint8_t flags = in.Next();
    const std::size_t length = in.Next();
    Text line;
    for (std::size_t i = 0; i < length && !in.Empty(); ++i) line += static_cast<char>(in.Next());
    if (batches.empty() || !(flags & 1)) batches.emplace_back();
    batches.back().push_back(std::move(line));
  }

  PrinterChannel channel(printer);
  std::string expected;          // the model's stream as the device has taken it
  std::vector<std::size_t> cuts;  // where a failure stopped the stream
  int column = 0;
  bool open = false;
  int modelOpenFailures = setup & 3;
  std::size_t nextPoint = 0;  // the first failure point not yet met
  for (const std::vector<Text>& batch : batches) {
    std::string stream;
    int end = column;
    for (const Text& line : batch) SendModelLine(stream, end, line);
    const std::size_t before = printer.bytes.size();
    const int opensBefore = printer.opens;
    int raised = 0;
    try {
      if (batch.size() == 1) {
        channel.SendLine(batch.front());
      } else {
        channel.SendLines(std::span<const Text>(batch));
      }
    } catch (const RunTimeError& error) {
      raised = error.number;
    }
    KORVAN_CHECK(printer.opens == opensBefore + (open ? 0 : 1), "the device is opened before the first byte, and only then");
    if (!open) {
      if (modelOpenFailures > 0) {
        --modelOpenFailures;
        KORVAN_CHECK(raised == 68, "a failed opening raises 68");
        KORVAN_CHECK(printer.bytes.size() == before, "a failed opening sends nothing");
        KORVAN_CHECK(!channel.IsOpen(), "after a failed opening the channel is closed");
        continue;
      }
      open = true;
    }
    // Where the device fails within this stream, if it does.
    std::size_t sent = stream.size();
    int want = 0;
    if (nextPoint < points.size() && points[nextPoint].at < before + stream.size()) {
      sent = points[nextPoint].at - before;
      want = NumberOf(points[nextPoint++].kind);
    }
    KORVAN_CHECK(raised == want, "a failure raises the number of its kind, and only a failure raises");
    KORVAN_CHECK(printer.bytes.size() == before + sent, "after a failure at byte k exactly k bytes were sent");
    expected += stream.substr(0, sent);
    column = want == 0 ? end : ColumnAfter(stream.substr(0, sent), column);
    if (want != 0) cuts.push_back(expected.size());
    KORVAN_CHECK(channel.PrinterColumn() == column, "the column counts the printable bytes sent since the last CR");
    KORVAN_CHECK(channel.IsOpen(), "once opened the channel stays open");
  }
  KORVAN_CHECK(printer.bytes == expected, "the device gets every line's bytes in order and nothing else");

  const std::string& bytes = printer.bytes;
  const bool backspaces = bytes.find('\b') != std::string::npos;
  int printable = 0;
  int printerColumn = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 13) {
      KORVAN_CHECK((i + 1 < bytes.size() && bytes[i + 1] == kLf) || std::count(cuts.begin(), cuts.end(), i + 1) > 0,
                   "every CR has its LF right after it, unless the LF itself failed");
      printable = 0;
    } else if (b >= 32) {
      ++printable;
    }
    printerColumn = ColumnAfter(std::string(1, bytes[i]), printerColumn);
    KORVAN_CHECK(printerColumn <= 80, "no printer line passes 80 columns");
    // Backspaces take columns back, so only without them is this a count.
    KORVAN_CHECK(backspaces || printable <= 80, "never more than 80 printable bytes between line ends");
  }
  channel.Close();
  KORVAN_CHECK(!printer.open && printer.bytes == expected, "closing sends nothing and closes the device");
  return 0;
}
