#include "files/file_channel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "console/run_time_error.h"
#include "files/file_name.h"

namespace korvan {
namespace {

// Large enough that a mailing list of thousands of labels is read in a few
// host calls.
constexpr std::size_t kReadBufferSize = 64 * 1024;

// The number of each kind of failure at each step, by FileOperation:
// opening for writing, opening for reading, writing, reading, closing,
// listing, free space. Where a kind has no number of its own, opening for
// reading gives 53, opening for writing 67 and any other step 57 (a fault of
// the drive). A listing of a directory that is missing or refused finds
// nothing: 53.
constexpr int kFailureNumbers[][7] = {
    /* kNone         */ {0, 0, 0, 0, 0, 0, 0},
    /* kNotFound     */ {67, 53, 57, 57, 57, 53, 53},
    /* kPathNotFound */ {76, 76, 57, 57, 57, 53, 53},
    /* kAccessDenied */ {75, 75, 57, 57, 57, 53, 53},
    /* kReadOnly     */ {70, 70, 70, 70, 70, 70, 70},
    /* kLocked       */ {70, 70, 70, 70, 70, 70, 70},
    /* kNoSpace      */ {61, 53, 61, 57, 61, 57, 57},
    /* kNoHandles    */ {67, 53, 57, 57, 57, 57, 57},
    /* kIoError      */ {57, 57, 57, 57, 57, 57, 57},
    /* kNoDevice     */ {68, 68, 68, 68, 68, 68, 68},
    /* kNameTooLong  */ {64, 64, 57, 57, 57, 64, 64},
    /* kNoMedium     */ {71, 71, 71, 71, 71, 71, 71},
    /* kWrongMedium  */ {72, 72, 72, 72, 72, 72, 72},
    /* kOther        */ {67, 53, 57, 57, 57, 57, 57},
};
static_assert(std::size(kFailureNumbers) == static_cast<std::size_t>(FileFailure::kOther) + 1);

// The first quote in [p, end), or end. Eight bytes at a time, which for
// label lines costs less than a library call: the has-zero test flags a
// byte wrongly only above a true match in its word, so the lowest flag is
// exact.
[[gnu::always_inline]] inline const char* FindQuote(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      word ^= kOnes * '"';
      if (const std::uint64_t found = (word - kOnes) & ~word & kHighs; found != 0)
        return p + (std::countr_zero(found) >> 3);
    }
  }
  while (p < end && *p != '"') ++p;
  return p;
}

// The plain field, a quoted value then a comma or CR LF, all of it in
// [p, end) and no NUL or end mark before `plainEnd`: where the next field
// begins, with `close` at the closing quote. Nothing for anything else,
// which the reading rule then takes byte by byte.
[[gnu::always_inline]] inline const char* QuotedFieldEnd(const char* p, const char* end, const char* plainEnd,
                                                     const char*& close) {
  if (p == end || *p != '"') return nullptr;
  close = FindQuote(p + 1, end);
  if (close == end || close >= plainEnd) return nullptr;
  // What the rule does after the closing quote, for the two separators that
  // need no look further than the window: CR and its LF, or a comma.
  const char* const next = close + 1;
  if (end - next >= 2 && next[0] == '\r' && next[1] == '\n') return next + 2;
  if (next < end && *next == ',') return next + 1;
  return nullptr;
}

}  // namespace

int FileErrorNumber(FileFailure failure, FileOperation operation) {
  return kFailureNumbers[static_cast<std::size_t>(failure)][static_cast<std::size_t>(operation)];
}

void FileChannel::Open(const Text& typedName, const Text& extension, Mode mode) {
  // The name is formed, and refused, before anything else.
  const DosPath path = FormFileName(typedName, extension, files_.CurrentDirectory());
  if (IsOpen()) Raise(kFileAlreadyOpen);
  const bool writing = mode == Mode::kWriting;
  FileHandle handle = -1;
  const FileFailure failure = writing ? files_.OpenForWriting(path, handle) : files_.OpenForReading(path, handle);
  if (failure != FileFailure::kNone)
    RaiseFrom(ErrorOrigin::kFile,
              FileErrorNumber(failure, writing ? FileOperation::kOpenForWriting : FileOperation::kOpenForReading),
              files_.FailureReason());
  handle_ = handle;
  mode_ = mode;
  position_ = 0;
  filled_ = 0;
  plainUntil_.Forget();
  endOfFile_ = false;
  wholeLineBytes_ = 0;
  marked_ = false;
  if (!writing && buffer_.size() < kReadBufferSize + kWindowSpare) buffer_.resize(kReadBufferSize + kWindowSpare);
}

void FileChannel::OpenForWriting(const Text& typedName, const Text& extension) {
  Open(typedName, extension, Mode::kWriting);
}

void FileChannel::OpenForReading(const Text& typedName, const Text& extension) {
  Open(typedName, extension, Mode::kReading);
}

void FileChannel::WriteQuotedLine(const LabelLine& line) {
  // The whole line goes to the host at once, so that a program killed later
  // loses no line, and a full disk is met at the line that did not fit.
  buffer_.clear();
  buffer_.reserve(line.size() + 4);
  buffer_.push_back('"');
  buffer_.insert(buffer_.end(), line.begin(), line.end());
  buffer_.push_back('"');
  buffer_.push_back('\r');
  buffer_.push_back('\n');
  std::size_t written = 0;
  FileFailure failure = files_.Write(handle_, buffer_.data(), buffer_.size(), written);
  if (failure == FileFailure::kNone && written == buffer_.size()) {
    wholeLineBytes_ += written;
    return;
  }
  // The disk took fewer bytes: the slot is closed at once. The part of the
  // line that reached the disk is cut off first, so the file ends with its
  // last whole line: a half line would later be printed as an address.
  // The reason is the write's, taken before the calls that tidy up.
  const std::string reason = files_.FailureReason();
  if (failure == FileFailure::kNone) failure = FileFailure::kNoSpace;
  if (written > 0) files_.Truncate(handle_, wholeLineBytes_);
  files_.Close(handle_);
  MarkClosed();
  RaiseFrom(ErrorOrigin::kFile, FileErrorNumber(failure, FileOperation::kWrite), reason);
}

void FileChannel::Refill() {
  position_ = 0;
  filled_ = 0;
  std::size_t got = 0;
  plainUntil_.Forget();
  marked_ = false;
  const FileFailure failure = files_.Read(handle_, buffer_.data(), kReadBufferSize, got);
  if (failure != FileFailure::kNone)
    RaiseFrom(ErrorOrigin::kFile, FileErrorNumber(failure, FileOperation::kRead), files_.FailureReason());
  filled_ = got;
  if (got == 0) endOfFile_ = true;
}

std::size_t FileChannel::PlainUntil() {
  // Looked for a few labels ahead at a time, not through the whole window:
  // a list whose labels go by PlainLines reads by the rule only the label
  // at each window's edge.
  constexpr std::size_t kLookAhead = 4096;
  return plainUntil_.From(position_, [this](std::size_t from) {
    std::size_t until = std::min(filled_, from + kLookAhead);
    for (const char mark : {'\0', static_cast<char>(kEndOfFileMark)}) {
      if (const void* at = std::memchr(buffer_.data() + from, mark, until - from))
        until = static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data());
    }
    return until;
  });
}

int FileChannel::Reader::Peek() {
  FileChannel& c = channel_;
  if (c.position_ == c.filled_) {
    if (c.endOfFile_) return kEndOfData;
    c.Refill();
    if (c.filled_ == 0) return kEndOfData;
  }
  const int code = static_cast<unsigned char>(c.buffer_[c.position_]);
  // The end mark is never consumed, so every later read meets it again.
  return code == kEndOfFileMark ? kEndOfData : code;
}

LabelLine FileChannel::ReadField() {
  LabelLine line;
  ReadFieldInto(line);
  return line;
}

void FileChannel::ReadFieldInto(LabelLine& line) {
  if (TakeQuotedField(line)) return;
  Reader reader(*this);
  std::optional<LabelLine> field = ReadFieldFrom(reader);
  if (!field) Raise(kInputPastEndOfFile);
  line = std::move(*field);
}

void FileChannel::ReadFieldsInto(std::span<LabelLine> lines) {
  // The fields of the plain shape straight from the window, with its ends
  // held here rather than read again after every line assigned. A closing
  // quote before `limit` lies before the window's first NUL or end mark and
  // leaves room for the CR LF after it within the window.
  const char* const base = buffer_.data();
  const char* const limit = base + std::min(PlainUntil(), filled_ >= 2 ? filled_ - 2 : 0);
  const char* p = base + position_;
  std::size_t n = 0;
  for (; n < lines.size(); ++n) {
    if (p >= limit || *p != '"') break;
    const char* const close = FindQuote(p + 1, limit);
    if (close == limit) break;
    const char* next;
    if (close[1] == '\r' && close[2] == '\n') {
      next = close + 3;
    } else if (close[1] == ',') {
      next = close + 2;
    } else {
      break;
    }
    // Cleared and appended rather than assigned: the line's room is used
    // again either way, and this way takes the fewest steps to the copy.
    LabelLine& line = lines[n];
    line.clear();
    line.append(p + 1, static_cast<std::size_t>(close - (p + 1)));
    p = next;
  }
  position_ = static_cast<std::size_t>(p - base);
  for (; n < lines.size(); ++n) ReadFieldInto(lines[n]);
}

bool FileChannel::TakeQuotedField(LabelLine& line) {
  const char* const start = buffer_.data() + position_;
  const char* close = nullptr;
  const char* const next = QuotedFieldEnd(start, buffer_.data() + filled_, buffer_.data() + PlainUntil(), close);
  if (next == nullptr) return false;
  line.assign(start + 1, close);
  position_ = static_cast<std::size_t>(next - buffer_.data());
  return true;
}

PlainLineScan FileChannel::PlainLines(std::size_t textLimit) {
  if (mode_ != Mode::kReading || position_ >= filled_) return {};
  if (!marked_) {
    lineEnds_.resize(MarkWords(kReadBufferSize));
    strayBytes_.resize(MarkWords(kReadBufferSize));
    MarkLines(buffer_.data(), filled_, lineEnds_.data(), strayBytes_.data());
    marked_ = true;
    nextStray_.Forget();
  }
  // The byte at the position is looked at by the scan itself.
  const std::size_t firstStray =
      nextStray_.From(position_ + 1, [this](std::size_t from) { return FirstStrayByte(strayBytes_.data(), from); });
  return PlainLineScan(buffer_.data(), filled_, lineEnds_.data(), firstStray, position_, textLimit);
}

bool FileChannel::AtFileEndBeyondWindow() {
  Reader reader(*this);
  return reader.Peek() == ByteSource::kEndOfData;
}

void FileChannel::MarkClosed() {
  mode_ = Mode::kClosed;
  handle_ = -1;
  position_ = 0;
  filled_ = 0;
  plainUntil_.Forget();
  endOfFile_ = false;
}

void FileChannel::CloseChannel() {
  if (!IsOpen()) return;
  // Every line went to the host when it was written: only the close is left.
  const FileFailure failure = files_.Close(handle_);
  MarkClosed();
  if (failure != FileFailure::kNone)
    RaiseFrom(ErrorOrigin::kFile, FileErrorNumber(failure, FileOperation::kClose), files_.FailureReason());
}

void FileChannel::CloseQuietly() {
  if (!IsOpen()) return;
  files_.Close(handle_);
  MarkClosed();
}

}  // namespace korvan
