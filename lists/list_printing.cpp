#include "lists/list_printing.h"

#include <cstring>
#include <span>
#include <string_view>

#include "files/plain_lines.h"
#include "labels/print_copies.h"

namespace korvan {
namespace {

// A text is copied in a piece of a fixed size, which may run past its end
// (over bytes that the next line writes again), and a longer one with a
// second piece: a copy of a fixed size takes no branch on the text's length,
// which in a list follows no pattern, and most texts fit the first piece.
constexpr std::size_t kFirstPiece = 48;
constexpr std::size_t kSecondPiece = 32;
static_assert(kFirstPiece + kSecondPiece >= kPrinterWidth - 1);
// The most printer bytes of a common label: five lines of at most
// kPrinterWidth - 1 bytes with their CR LF, and the empty line.
constexpr std::size_t kMostCommonLabel = 5 * (kPrinterWidth + 1) + 2;
// A text ends before the read window does, so its pieces read no further
// than the spare bytes after the window; a label begun before the end of the
// printer's room ends, pieces and all, within the room past it.
static_assert(kFirstPiece + kSecondPiece <= kWindowSpare);
static_assert(kMostCommonLabel + kFirstPiece + kSecondPiece <= kPrinterRoomPastWrite);

void CopyInPieces(char* to, std::string_view text) {
  std::memcpy(to, text.data(), kFirstPiece);
  if (text.size() > kFirstPiece) std::memcpy(to + kFirstPiece, text.data() + kFirstPiece, kSecondPiece);
}

// The texts of a common label from its printer bytes, [from, to): its lines
// without their CR LF, as common texts hold no CR.
void TakeLabel(LabelRecord& label, const char* from, const char* to) {
  std::string_view printed(from, static_cast<std::size_t>(to - from));
  for (LabelLine& line : label) {
    const std::size_t lineEnd = printed.find('\r');
    line.assign(printed.substr(0, lineEnd));
    printed.remove_prefix(lineEnd + 2);
  }
}

// The labels from the next field on, while each is five common lines
// (files/plain_lines.h) with texts of fewer than kPrinterWidth bytes, each
// sent as SendListLabels sends a label: their printer bytes are formed
// straight from the file's read window, since the printer's rules add to
// such a text nothing but its CR LF. Stops after the label that fills the
// write being gathered, so that the printer is written, and may fail, after
// the same label as by SendLabel, with that label read and current.
// Otherwise `current` gets the last label sent at the end. False, with
// nothing read or sent, when the next label is not such.
bool SendCommonLabels(PrinterChannel& printer, FileChannel& file, LabelRecord& current, Task& task,
                      const std::function<void(int)>& afterLabel) {
  PlainLineScan lines = file.PlainLines(kPrinterWidth);
  // PlainLineScan::Next answers false with the scan where it was but may
  // have handed on the first lines of the label already: so each label is
  // formed only where it can be left, in room past the labels sent, and the
  // printer is opened only for a label read whole, as SendLabel does, which
  // this trial on a copy of the scan finds out first. It is opened as the
  // label's piece: a printer that cannot be opened stops the run at this
  // label, as it would stop it at a label sent by the rule.
  if (PlainLineScan first = lines; !first.Next(current.size(), [](std::string_view) {})) return false;
  printer.MarkPiece(task.at + 1);
  const std::span<char> room = printer.RoomForLines();
  if (room.empty()) return false;
  char* const full = room.data() + room.size();
  char* label = room.data();  // where the next label goes
  char* last = label;         // where the last one sent went
  for (;;) {
    char* end = label;
    // A label that is not common (Next false) leaves what it formed of
    // itself past the labels sent, to be written over; nothing of it has
    // reached the printer, and the scan still stands at its first line.
    const bool whole = lines.Next(current.size(), [&end](std::string_view text) {
      CopyInPieces(end, text);
      end += text.size();
      std::memcpy(end, "\r\n", 2);
      end += 2;
    });
    if (!whole) break;
    std::memcpy(end, "\r\n", 2);
    end += 2;
    file.TakeThrough(lines);
    ++task.at;
    const bool fills = end >= full;
    if (fills) TakeLabel(current, label, end);
    printer.MarkPiece(task.at);
    printer.SendFormedLines(static_cast<std::size_t>(end - label));
    if (afterLabel) afterLabel(task.at);
    if (fills) return true;
    last = label;
    label = end;
  }
  TakeLabel(current, last, label);
  return true;
}

}  // namespace

Task ListTask(const Text& name) {
  return Task{.what = "printing the list " + AsciiUpper(name), .unit = "label", .units = "labels"};
}

std::optional<int> LabelsLeft(FileChannel& file, LabelRecord& scratch) {
  int left = 0;
  try {
    while (file.IsOpen() && !file.AtFileEnd()) {
      file.ReadFieldsInto(scratch);
      ++left;
    }
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
  return left;
}

void SendListLabels(PrinterChannel& printer, FileChannel& file, LabelRecord& current, Task& task,
                    const std::function<void(int)>& afterLabel, int copies) {
  printer.BeginRun();
  bool readToTheFault = false;
  try {
    // The labels before a faulty one have been printed when its error is
    // raised; a printer failure among them is raised in its place, as it
    // came first. The list cannot be counted past the fault.
    const auto read = [&](auto step) {
      try {
        return step();
      } catch (const RunTimeError&) {
        readToTheFault = true;
        printer.SendGathered();
        throw;
      }
    };
    for (;;) {
      if (read([&file] { return file.AtFileEnd(); })) break;
      // Labels of the common shape go straight from the file to the
      // printer; any other is read by the rule, the whole label before any
      // of it is printed.
      if (copies == 1 && SendCommonLabels(printer, file, current, task, afterLabel)) continue;
      ++task.at;
      read([&] { file.ReadFieldsInto(current); });
      // Each label a piece of the run, so that a printer failure tells the
      // label its failing byte belongs to.
      printer.MarkPiece(task.at);
      for (int copy = 0; copy < copies; ++copy) SendLabel(printer, current);
      if (afterLabel) afterLabel(task.at);
    }
    printer.EndRun();
  } catch (const RunTimeError& error) {
    // How many labels the list holds, for the message after the end: the
    // rest is read (not printed) while the list is still open.
    if (error.origin != ErrorOrigin::kFile && !readToTheFault) {
      LabelRecord scratch;
      if (const std::optional<int> left = LabelsLeft(file, scratch)) task.of = task.at + *left;
    }
    throw;
  }
}

}  // namespace korvan
