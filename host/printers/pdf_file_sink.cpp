#include "host/printers/pdf_file_sink.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "host/process/descriptor_flags.h"
#include "host/files/hidden_file.h"
#include "host/printers/lpt1_printer.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

// Bytes of a document are gathered into writes of this size.
constexpr std::size_t kChunk = 64 * 1024;
// Names tried for one document before giving up; only files that already
// hold the names can use them up.
constexpr int kNamesToTry = 100000;

// A disk without room, in whatever form, is the printer out of paper.
PrinterFailure FailureOfFileError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return PrinterFailure::kPaperOut;
    default: return PrinterFailureOfWriteError(error, std::nullopt);
  }
}

PrinterFailure FailureOfMaking(int error) {
  return error == ENOSPC || error == EDQUOT ? PrinterFailure::kPaperOut : PrinterFailure::kUnavailable;
}

}  // namespace

std::string NumberedPdfName(const std::string& path, int number) {
  if (number <= 1) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= base) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

std::string PartFileName(const std::string& path, long process, unsigned serial) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return directory + ".korvan-" + std::to_string(process) + "-" + std::to_string(serial) + ".pdf.part";
}

PdfFileSink::PdfFileSink(std::string path) : path_(std::move(path)) { buffer_.reserve(kChunk); }

PdfFileSink::~PdfFileSink() { Abandon(); }

PrinterFailure PdfFileSink::Begin() {
  Abandon();
  reason_.clear();
  if (path_.empty() || path_.back() == '/') return Failed(PrinterFailure::kUnavailable, EISDIR);
  struct stat info {};
  if (stat(path_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Failed(PrinterFailure::kUnavailable, EISDIR);
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
      // O_NONBLOCK for the opening: a FIFO without a reader fails at once
      // (ENXIO) instead of holding the program. A FIFO keeps it and is
      // waited on with poll(), so that a reader that stops reading cannot
      // hold the program against a request to end it.
      const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return Failed(PrinterFailure::kUnavailable, errno);
      polled_ = S_ISFIFO(info.st_mode);
      if (const int error = polled_ ? 0 : ChangeStatusFlags(fd, 0, O_NONBLOCK); error != 0) {
        close(fd);
        return Failed(PrinterFailure::kUnavailable, error);
      }
      fd_ = fd;
      return PrinterFailure::kNone;
    }
  }
  // Beside the file, so that taking its name is a rename in one directory;
  // hidden, so that a listing does not show a document being written; of a
  // short name of its own, so that it is a valid name whenever FILE's is.
  static unsigned serial = 0;
  int error = 0;
  fd_ = MakeHiddenFile([this](unsigned) { return PartFileName(path_, getpid(), serial++); }, temporary_, error);
  if (fd_ < 0) return Failed(error == EEXIST ? PrinterFailure::kUnavailable : FailureOfMaking(error), error);
  return PrinterFailure::kNone;
}

PrinterFailure PdfFileSink::Write(const unsigned char* data, std::size_t size) {
  if (fd_ < 0) return PrinterFailure::kUnavailable;
  buffer_.insert(buffer_.end(), data, data + size);
  return buffer_.size() >= kChunk ? Flush() : PrinterFailure::kNone;
}

PrinterFailure PdfFileSink::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return Failed(PrinterFailure::kIoError, EIO);
    // A stray signal goes on with the write; a request to end the program
    // stops it, so that a FIFO nobody reads cannot hold the program.
    if (errno == EINTR && TerminationSignal() == 0) continue;
    if (errno == EAGAIN && polled_) {
      if (!WaitUntilWritable()) return PrinterFailure::kIoError;
      continue;
    }
    return Failed(FailureOfFileError(errno), errno);
  }
  buffer_.clear();
  return PrinterFailure::kNone;
}

bool PdfFileSink::WaitUntilWritable() {
  for (;;) {
    if (TerminationSignal() != 0) return false;
    // Readable from the first request to end the program on, so a request
    // that comes just before poll() still cuts the wait short.
    pollfd waits[2] = {{fd_, POLLOUT, 0}, {TerminationWakeDescriptor(), POLLIN, 0}};
    // POLLERR: the reader has gone, which the next write reports.
    if (poll(waits, waits[1].fd >= 0 ? 2 : 1, SignalPollLimitMs()) > 0 &&
        (waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      return true;
    }
  }
}

PrinterFailure PdfFileSink::Commit() {
  if (fd_ < 0) return PrinterFailure::kUnavailable;
  PrinterFailure failure = Flush();
  if (temporary_.empty()) {
    // A device: its documents follow one another on it.
    if (close(fd_) != 0 && errno != EINTR && failure == PrinterFailure::kNone) failure = FailureOfFileError(errno);
    fd_ = -1;
    polled_ = false;
    buffer_.clear();
    return failure;
  }
  // The data on the disk before the name: a file under the name is whole.
  // Space that a file system hands out late is short here, not after.
  if (failure == PrinterFailure::kNone && fsync(fd_) != 0 && errno != EINVAL) failure = Failed(FailureOfFileError(errno), errno);
  if (failure == PrinterFailure::kNone && close(fd_) != 0 && errno != EINTR) failure = Failed(FailureOfFileError(errno), errno);
  if (failure == PrinterFailure::kNone) {
    fd_ = -1;
    failure = Rename();
  }
  if (failure != PrinterFailure::kNone) Abandon();
  return failure;
}

PrinterFailure PdfFileSink::Rename() {
  for (int number = lastNumber_ + 1; number <= lastNumber_ + kNamesToTry; ++number) {
    const std::string name = NumberedPdfName(path_, number);
    const int error = RenameWithoutReplacing(temporary_, name);
    if (error == 0) {
      temporary_.clear();
      lastNumber_ = number;
      lastName_ = name;
      return PrinterFailure::kNone;
    }
    if (error != EEXIST) return Failed(FailureOfMaking(error), error);
  }
  return Failed(PrinterFailure::kUnavailable, EEXIST);
}

PrinterFailure PdfFileSink::Failed(PrinterFailure failure, int error) {
  reason_ = "pdf:" + path_ + ": " + strerror(error);
  return failure;
}

void PdfFileSink::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  polled_ = false;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

}  // namespace korvan
