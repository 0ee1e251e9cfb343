#include "labels/file_channel.h"

#include "console/run_time_error.h"
#include "labels/file_name.h"

namespace korvan {
namespace {

// Large enough that a mailing list of thousands of labels is read in a few
// host calls.
constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr int kEndOfFileMark = 0x1A;

}  // namespace

int FileErrorNumber(FileFailure failure, FileOperation operation) {
  const bool openWrite = operation == FileOperation::kOpenForWriting;
  const bool openRead = operation == FileOperation::kOpenForReading;
  const bool open = openWrite || openRead;
  const bool listing = operation == FileOperation::kList || operation == FileOperation::kFreeSpace;
  // Failures without a number of their own: an open for reading did not find
  // the file, an open for writing found no handle, any other step met a fault
  // of the drive.
  const int otherwise = openRead ? kFileNotFound : openWrite ? kTooManyFiles : kDeviceIoError;
  switch (failure) {
    case FileFailure::kNone: return 0;
    case FileFailure::kNotFound:
      return openRead || listing ? kFileNotFound : otherwise;
    case FileFailure::kPathNotFound:
      // A listing of a directory that does not exist finds nothing.
      return open ? kPathNotFound : listing ? kFileNotFound : otherwise;
    case FileFailure::kAccessDenied:
      return open ? kPathFileAccessError : listing ? kFileNotFound : otherwise;
    case FileFailure::kReadOnly:
    case FileFailure::kLocked: return kPermissionDenied;
    case FileFailure::kNoSpace:
      return openWrite || operation == FileOperation::kWrite || operation == FileOperation::kClose ? kDiskFull
                                                                                                : otherwise;
    case FileFailure::kNoHandles: return otherwise;
    case FileFailure::kIoError: return kDeviceIoError;
    case FileFailure::kNoDevice: return kDeviceUnavailable;
    case FileFailure::kNameTooLong: return open || listing ? kBadFileName : otherwise;
    case FileFailure::kNoMedium: return kDiskNotReady;
    case FileFailure::kWrongMedium: return kDiskMediaError;
    case FileFailure::kOther: return otherwise;
  }
  return otherwise;
}

void FileChannel::Open(const Text& typedName, const Text& extension, Mode mode) {
  // The name is formed, and refused, before anything else.
  const DosPath path = FormFileName(typedName, extension, files_.CurrentDirectory());
  if (IsOpen()) Raise(kFileAlreadyOpen);
  const bool writing = mode == Mode::kWriting;
  FileHandle handle = -1;
  const FileFailure failure = writing ? files_.OpenForWriting(path, handle) : files_.OpenForReading(path, handle);
  if (failure != FileFailure::kNone)
    Raise(FileErrorNumber(failure, writing ? FileOperation::kOpenForWriting : FileOperation::kOpenForReading));
  handle_ = handle;
  mode_ = mode;
  position_ = 0;
  filled_ = 0;
  endOfFile_ = false;
  if (!writing && buffer_.size() < kReadBufferSize) buffer_.resize(kReadBufferSize);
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
  if (failure == FileFailure::kNone && written == buffer_.size()) return;
  // The disk took fewer bytes: the file keeps what reached it, and the slot
  // is closed at once.
  if (failure == FileFailure::kNone) failure = FileFailure::kNoSpace;
  files_.Close(handle_);
  MarkClosed();
  Raise(FileErrorNumber(failure, FileOperation::kWrite));
}

void FileChannel::Refill() {
  position_ = 0;
  filled_ = 0;
  std::size_t got = 0;
  const FileFailure failure = files_.Read(handle_, buffer_.data(), buffer_.size(), got);
  if (failure != FileFailure::kNone) Raise(FileErrorNumber(failure, FileOperation::kRead));
  filled_ = got;
  if (got == 0) endOfFile_ = true;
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
  Reader reader(*this);
  std::optional<LabelLine> field = ReadFieldFrom(reader);
  if (!field) Raise(kInputPastEndOfFile);
  return std::move(*field);
}

bool FileChannel::AtFileEnd() {
  Reader reader(*this);
  return reader.Peek() == ByteSource::kEndOfData;
}

void FileChannel::MarkClosed() {
  mode_ = Mode::kClosed;
  handle_ = -1;
  position_ = 0;
  filled_ = 0;
  endOfFile_ = false;
}

void FileChannel::CloseChannel() {
  if (!IsOpen()) return;
  // Every line went to the host when it was written: only the close is left.
  const FileFailure failure = files_.Close(handle_);
  MarkClosed();
  if (failure != FileFailure::kNone) Raise(FileErrorNumber(failure, FileOperation::kClose));
}

void FileChannel::CloseQuietly() {
  if (!IsOpen()) return;
  files_.Close(handle_);
  MarkClosed();
}

}  // namespace korvan
