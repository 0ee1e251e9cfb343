#include "console/printer_channel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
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

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// A word's bytes below 32 flagged by their high bit. A byte is flagged
// wrongly only above one truly below 32, and one of 128 or more never is, so
// the word is all printable exactly when nothing is flagged.
[[gnu::always_inline]] inline std::uint64_t BelowSpace(std::uint64_t word) {
  return (word - kOnes * 32) & ~word & kHighs;
}

// True when none of the `size` bytes at `p` is below 32, eight at a time.
// The last word read overlaps the one before it rather than passing the end.
bool AllPrintable(const char* p, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto flaggedIn = [](const char* at) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      return BelowSpace(word);
    };
    if (size >= 8) {
      std::uint64_t flagged = flaggedIn(p + size - 8);
      for (std::size_t i = 0; i + 8 < size; i += 8) flagged |= flaggedIn(p + i);
      return flagged == 0;
    }
  }
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(p[i]) < 32) return false;
  return true;
}

// Copies the `size` bytes at `from` to `to`, and tells whether all of them
// are printable, looking at each word once for both: a label line is a few
// words long, where a library copy and a separate look would each cost more
// than the line. Words overlap at the end rather than pass it, so nothing
// beyond the `size` bytes is read or written. Whatever the answer, the bytes
// have been copied.
[[gnu::always_inline]] inline bool CopyIfPrintable(char* to, const char* from, std::size_t size) {
  std::uint64_t flagged = 0;
  if (size >= 8) {
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      std::memcpy(&word, from + i, 8);
      flagged |= BelowSpace(word);
      std::memcpy(to + i, &word, 8);
    }
    std::memcpy(&word, from + size - 8, 8);
    flagged |= BelowSpace(word);
    std::memcpy(to + size - 8, &word, 8);
  } else if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + size - 4, 4);
    flagged = BelowSpace(first | std::uint64_t{last} << 32);
    std::memcpy(to, &first, 4);
    std::memcpy(to + size - 4, &last, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      flagged |= static_cast<unsigned char>(from[i]) < 32;
      to[i] = from[i];
    }
  }
  return flagged == 0;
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
  StartAppending();
  int column = column_;
  // A line of printable bytes that starts a printer line and ends before it
  // is full (nearly every label line) goes in as it is, with its CR LF, while
  // the buffer has room past the write being gathered; AppendLine takes the
  // rest.
  constexpr std::size_t kFastRoom = kBufferSize - kPrinterWidth - 2;
  char* const buffer = buffer_.get();
  std::size_t used = used_;  // written back before anything that may raise
  for (const Text& text : lines) {
    const std::size_t size = text.size();
    if (column == 0 && size < static_cast<std::size_t>(kPrinterWidth) && used <= kFastRoom &&
        CopyIfPrintable(buffer + used, text.data(), size)) {
      buffer[used + size] = static_cast<char>(kCarriageReturn);
      buffer[used + size + 1] = static_cast<char>(kLineFeed);
      used += size + 2;
    } else {
      // What the copy left past `used` is not counted, and is written over.
      used_ = used;
      AppendLine(column, text);
      used = used_;
    }
  }
  for (int n = 0; n < emptyLinesAfter; ++n) {
    if (column == 0 && used <= kFastRoom) {
      buffer[used++] = static_cast<char>(kCarriageReturn);
      buffer[used++] = static_cast<char>(kLineFeed);
    } else {
      used_ = used;
      AppendLine(column, Text());
      used = used_;
    }
  }
  used_ = used;
  column_ = column;
  FinishAppending();
}

std::span<char> PrinterChannel::RoomForLines() {
  if (column_ != 0) return {};
  StartAppending();
  return {buffer_.get() + used_, kPrinterWriteSize - used_};
}

void PrinterChannel::StartAppending() {
  OpenForSending();
  // Left unset: only bytes written are ever read, and only the pages used
  // count for the program's memory.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  if (used_ == 0) pendingColumn_ = column_;
  MakeRoom();
}

void PrinterChannel::FinishAppending() {
  if (inRun_) {
    MakeRoom();
  } else {
    SendGathered();
  }
}

void PrinterChannel::MakeRoom() {
  // Whole writes go as soon as they are gathered; the rest, at most one
  // piece's bytes, waits for more.
  while (used_ >= kPrinterWriteSize) TransmitFront(kPrinterWriteSize);
}

void PrinterChannel::AppendLineEnd() {
  MakeRoom();
  buffer_[used_++] = static_cast<char>(kCarriageReturn);
  buffer_[used_++] = static_cast<char>(kLineFeed);
}

void PrinterChannel::AppendLine(int& column, const Text& text) {
  // Only a line cut short by an error leaves the column above 0 here.
  if (column != 0 && text.size() > static_cast<std::size_t>(kPrinterWidth - column)) {
    AppendLineEnd();
    column = 0;
  }
  // The common line: printable bytes that end before the printer line is
  // full, so no break falls inside it.
  if (text.size() < static_cast<std::size_t>(kPrinterWidth - column) && AllPrintable(text.data(), text.size())) {
    MakeRoom();
    char* const out = buffer_.get() + used_;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = static_cast<char>(kCarriageReturn);
    out[text.size() + 1] = static_cast<char>(kLineFeed);
    used_ += text.size() + 2;
    column = 0;
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    MakeRoom();
    // Printable bytes up to the end of the printer line go in at once: each
    // moves the column on by one, and only the 80th brings a CR LF.
    const std::size_t room = static_cast<std::size_t>(std::max(kPrinterWidth - column, 0));
    std::size_t run = 0;
    while (run < room && i + run < text.size() && CodeAt(text, i + run) >= 32) ++run;
    if (run == 0) {
      // A byte that is not printable, and what it brings with it: the LF
      // after a CR. It never ends a printer line by itself.
      const unsigned char b = CodeAt(text, i++);
      buffer_[used_++] = static_cast<char>(b);
      column = ColumnAfter(column, b);
      if (b == kCarriageReturn) buffer_[used_++] = static_cast<char>(kLineFeed);
      continue;
    }
    std::memcpy(buffer_.get() + used_, text.data() + i, run);
    used_ += run;
    i += run;
    column += static_cast<int>(run);
    // The 80th printable byte of a printer line brings a CR LF.
    if (column == kPrinterWidth) {
      AppendLineEnd();
      column = 0;
    }
  }
  AppendLineEnd();
  column = 0;
}

void PrinterChannel::SendUnicodeLabel(const UnicodeLabel& label) {
  OpenForSending();
  SendGathered();
  if (beforeWait_) beforeWait_();
  const PrinterFailure failure = device_.UnicodeLabels()->PrintLabel(label);
  if (failure != PrinterFailure::kNone) {
    NoteFailedPiece(used_);
    RaiseFrom(ErrorOrigin::kPrinter, ErrorNumberOf(failure), device_.FailureReason());
  }
}

void PrinterChannel::NoteFailedPiece(std::size_t at) {
  failedPiece_.reset();
  for (const PieceStart& piece : pieces_) {
    if (piece.offset > at) break;
    failedPiece_ = piece.number;
  }
  pieces_.clear();
}

void PrinterChannel::BeginRun() {
  inRun_ = true;
  openedInRun_ = false;
  pieces_.clear();
  failedPiece_.reset();
}

void PrinterChannel::SendGathered() {
  while (used_ > 0) TransmitFront(std::min(used_, kPrinterWriteSize));
}

void PrinterChannel::EndRun() {
  if (!inRun_) return;
  // A failure here leaves the run open, and the error that follows abandons it.
  SendGathered();
  inRun_ = false;
  pieces_.clear();
  if (!openedInRun_) return;
  openedInRun_ = false;
  if (beforeWait_) beforeWait_();
  const PrinterFailure failure = device_.EndRun(false);
  if (failure != PrinterFailure::kNone) {
    failedPiece_.reset();
    RaiseFrom(ErrorOrigin::kPrinter, ErrorNumberOf(failure), device_.FailureReason());
  }
}

void PrinterChannel::AbandonRun() {
  if (!inRun_) return;
  inRun_ = false;
  pieces_.clear();
  if (used_ > 0) {
    column_ = pendingColumn_;
    used_ = 0;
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
    NoteFailedPiece(used_);
    RaiseFrom(ErrorOrigin::kPrinter, kDeviceUnavailable, device_.FailureReason());
  }
  open_ = true;
  openedInRun_ = inRun_;
}

void PrinterChannel::TransmitFront(std::size_t size) {
  std::size_t sent = 0;
  PrinterFailure failure = PrinterFailure::kNone;
  if (beforeWait_) beforeWait_();
  // A device may take part of the bytes without a failure; the rest follow.
  while (sent < size) {
    std::size_t took = 0;
    failure = device_.Write(buffer_.get() + sent, size - sent, took);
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
    pendingColumn_ = ColumnOver(pendingColumn_, std::string_view(buffer_.get(), size));
    std::memmove(buffer_.get(), buffer_.get() + size, used_ - size);
    used_ -= size;
    // The pieces wholly sent go; the one the write ended in now begins at 0.
    std::size_t gone = 0;
    while (gone + 1 < pieces_.size() && pieces_[gone + 1].offset <= size) ++gone;
    pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(gone));
    for (PieceStart& piece : pieces_) piece.offset = piece.offset > size ? piece.offset - static_cast<std::uint32_t>(size) : 0;
    return;
  }
  // The failure stands at byte `sent`: the column is what the bytes before it
  // made of it, and nothing after it goes. When a CR went and its LF did not,
  // the CR has set the column to 0 and the LF is the failing byte; it is not
  // made up later, as nothing but the rules' own bytes ever reaches the printer.
  column_ = ColumnOver(pendingColumn_, std::string_view(buffer_.get(), sent));
  NoteFailedPiece(sent);
  used_ = 0;
  RaiseFrom(ErrorOrigin::kPrinter, ErrorNumberOf(failure), device_.FailureReason());
}

void PrinterChannel::Close() {
  inRun_ = false;
  openedInRun_ = false;
  used_ = 0;
  pieces_.clear();
  if (!open_) return;
  device_.Close();
  open_ = false;
}

}  // namespace korvan
