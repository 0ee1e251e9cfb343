#include "console/printer_channel.h"

#include <algorithm>
#include <string_view>

#include "console/run_time_error.h"

namespace korvan {
namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

// The column after byte b has gone to the printer. An LF, inserted or not,
// leaves it unchanged, so this rule holds for every byte of the stream.
int ColumnAfter(int column, unsigned char b) {
  if (b >= 32) return column + 1;
  if (b == kCarriageReturn) return 0;
  if (b == kBackspace) return column > 0 ? column - 1 : 0;
  return column;
}

void AppendLineEnd(std::string& stream) {
  stream.push_back(static_cast<char>(kCarriageReturn));
  stream.push_back(static_cast<char>(kLineFeed));
}

// Appends one text byte and what it brings with it: the LF after a CR, and
// the CR LF once the 80th printable byte of a printer line has gone.
void AppendByte(std::string& stream, int& column, unsigned char b) {
  stream.push_back(static_cast<char>(b));
  column = ColumnAfter(column, b);
  if (b == kCarriageReturn) stream.push_back(static_cast<char>(kLineFeed));
  if (b >= 32 && column == kPrinterWidth) {
    AppendLineEnd(stream);
    column = 0;
  }
}

// Appends a line as sent from `column`; afterwards the column is 0.
void AppendLine(std::string& stream, int& column, const Text& text) {
  // Only a line cut short by an error leaves the column above 0 here.
  if (column != 0 && text.size() > static_cast<std::size_t>(kPrinterWidth - column)) {
    AppendLineEnd(stream);
    column = 0;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    // Printable bytes up to the end of the printer line go in at once: each
    // moves the column on by one, and only the 80th brings a CR LF.
    const std::size_t room = static_cast<std::size_t>(std::max(kPrinterWidth - column, 0));
    std::size_t run = 0;
    while (run < room && i + run < text.size() && CodeAt(text, i + run) >= 32) ++run;
    if (run == 0) {
      AppendByte(stream, column, CodeAt(text, i++));
      continue;
    }
    stream.append(text, i, run);
    i += run;
    column += static_cast<int>(run);
    if (column == kPrinterWidth) {
      AppendLineEnd(stream);
      column = 0;
    }
  }
  AppendLineEnd(stream);
  column = 0;
}

int ErrorNumberOf(PrinterFailure failure) {
  switch (failure) {
    case PrinterFailure::kUnavailable: return kDeviceUnavailable;
    case PrinterFailure::kNotReady: return kDeviceTimeout;
    case PrinterFailure::kFault: return kDeviceFault;
    case PrinterFailure::kPaperOut: return kOutOfPaper;
    case PrinterFailure::kNone:
    case PrinterFailure::kIoError: break;
  }
  return kDeviceIoError;
}

// The column after `bytes` have gone from `column`. A CR sets it to 0 whatever
// came before, so only the bytes after the last CR need counting; every line
// ends with one, so that is a short stretch.
int ColumnOver(int column, std::string_view bytes) {
  std::size_t from = 0;
  if (const std::size_t lastCr = bytes.rfind(static_cast<char>(kCarriageReturn)); lastCr != std::string_view::npos) {
    column = 0;
    from = lastCr + 1;
  }
  for (std::size_t i = from; i < bytes.size(); ++i) column = ColumnAfter(column, static_cast<unsigned char>(bytes[i]));
  return column;
}

}  // namespace

void PrinterChannel::SendLine(const Text& text) { SendLines(std::span<const Text>(&text, 1)); }

void PrinterChannel::SendLines(std::span<const Text> lines, int emptyLinesAfter) {
  if (lines.empty() && emptyLinesAfter <= 0) return;
  OpenForSending();
  if (pending_.empty()) pendingColumn_ = column_;
  int column = column_;
  for (const Text& text : lines) AppendLine(pending_, column, text);
  const Text empty;
  for (int n = 0; n < emptyLinesAfter; ++n) AppendLine(pending_, column, empty);
  column_ = column;
  if (!inRun_) {
    SendGathered();
    return;
  }
  while (pending_.size() >= kPrinterWriteSize) TransmitFront(kPrinterWriteSize);
}

void PrinterChannel::BeginRun() {
  // One allocation for the program: a write's worth and one call's bytes.
  pending_.reserve(kPrinterWriteSize + 4096);
  inRun_ = true;
  openedInRun_ = false;
}

void PrinterChannel::SendGathered() {
  while (!pending_.empty()) TransmitFront(std::min(pending_.size(), kPrinterWriteSize));
}

void PrinterChannel::EndRun() {
  if (!inRun_) return;
  // A failure here leaves the run open, and the error that follows abandons it.
  SendGathered();
  inRun_ = false;
  if (!openedInRun_) return;
  openedInRun_ = false;
  const PrinterFailure failure = device_.EndRun(false);
  if (failure != PrinterFailure::kNone) Raise(ErrorNumberOf(failure));
}

void PrinterChannel::AbandonRun() {
  if (!inRun_) return;
  inRun_ = false;
  if (!pending_.empty()) {
    column_ = pendingColumn_;
    pending_.clear();
  }
  if (!openedInRun_) return;
  openedInRun_ = false;
  device_.EndRun(true);
}

void PrinterChannel::OpenForSending() {
  // An open device answers at once; one that makes a job per run starts it.
  if (open_ && (!inRun_ || openedInRun_)) return;
  // Whatever kind of failure the opening meets, the device is unavailable.
  if (device_.Open() != PrinterFailure::kNone) {
    open_ = false;
    Raise(kDeviceUnavailable);
  }
  open_ = true;
  openedInRun_ = inRun_;
}

void PrinterChannel::TransmitFront(std::size_t size) {
  std::size_t sent = 0;
  PrinterFailure failure = PrinterFailure::kNone;
  // A device may take part of the bytes without a failure; the rest follow.
  while (sent < size) {
    std::size_t took = 0;
    failure = device_.Write(pending_.data() + sent, size - sent, took);
    const bool progressed = took > 0;
    sent += std::min(took, size - sent);
    if (failure != PrinterFailure::kNone) break;
    if (!progressed) {
      // Taking nothing without saying why would otherwise repeat for ever.
      failure = PrinterFailure::kIoError;
      break;
    }
  }
  if (failure == PrinterFailure::kNone) {
    pendingColumn_ = ColumnOver(pendingColumn_, std::string_view(pending_.data(), size));
    pending_.erase(0, size);
    return;
  }
  // The failure stands at byte `sent`: the column is what the bytes before it
  // made of it, and nothing after it goes. When a CR went and its LF did not,
  // the CR has set the column to 0 and the LF is the failing byte; it is not
  // made up later, as nothing but the rules' own bytes ever reaches the printer.
  column_ = ColumnOver(pendingColumn_, std::string_view(pending_.data(), sent));
  pending_.clear();
  Raise(ErrorNumberOf(failure));
}

void PrinterChannel::Close() {
  inRun_ = false;
  openedInRun_ = false;
  pending_.clear();
  if (!open_) return;
  device_.Close();
  open_ = false;
}

}  // namespace korvan
