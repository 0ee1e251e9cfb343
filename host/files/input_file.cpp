#include "host/files/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "console/program_end.h"
#include "host/process/signals.h"

namespace korvan {

InputFile::InputFile(const std::string& name, std::istream& standardInput) : name_(name), standardInput_(standardInput) {
  if (name_ == "-") {
    if (&standardInput_ != &std::cin) return;
    fd_ = STDIN_FILENO;
  } else {
    // Without waiting: a FIFO without a writer would hold the opening where
    // no signal ends it. Its reads wait in poll() instead.
    do {
      fd_ = open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw InputFileFailure{"cannot read " + name_ + ": " + std::strerror(errno)};
    owned_ = true;
  }
  struct stat status {};
  if (fstat(fd_, &status) != 0) {
    const int error = errno;
    if (owned_) close(fd_);
    throw InputFileFailure{"cannot read " + Source() + ": " + std::strerror(error)};
  }
  mayWait_ = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
  // Standard input may stand anywhere in its file (`(read; korvan ...) <
  // file`): what is left of it from there is what is read.
  const off_t start = S_ISREG(status.st_mode) && status.st_size > 0 ? lseek(fd_, 0, SEEK_CUR) : -1;
  if (start >= 0) {
    sized_ = true;
    sizeAtOpen_ = static_cast<std::uint64_t>(status.st_size);
    readTo_ = static_cast<std::uint64_t>(start);
  }
}

InputFile::~InputFile() {
  if (owned_) close(fd_);
}

void InputFile::WaitForInput() const {
  const int wake = TerminationWakeDescriptor();
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(waits, wake >= 0 ? 2 : 1, SignalPollLimitMs());
    // POLLHUP, POLLERR, POLLNVAL: the read tells the end or the failure.
    if (ready > 0 && waits[0].revents != 0) return;
    if (ready < 0 && errno != EINTR) return;
  }
}

void InputFile::CheckWhole(bool atEnd) const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return;
  const auto now = static_cast<std::uint64_t>(status.st_size);
  const std::string cut = Source() + " was cut short while it was read: ";
  if (now < readTo_) {
    throw InputFileFailure{cut + "it holds " + std::to_string(now) + " bytes now, and " + std::to_string(readTo_) +
                           " had been read"};
  }
  if (atEnd && readTo_ < sizeAtOpen_) {
    throw InputFileFailure{cut + "it held " + std::to_string(sizeAtOpen_) +
                           " bytes when it was opened, and its end came after " + std::to_string(readTo_)};
  }
}

bool InputFile::Next(std::string& bytes) {
  bytes.resize(kPart);
  if (fd_ < 0) {
    standardInput_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(standardInput_.gcount()));
    if (standardInput_.bad()) throw InputFileFailure{"cannot read standard input"};
    return !bytes.empty();
  }
  for (;;) {
    if (mayWait_) {
      WaitForInput();
    } else if (const int signal = TerminationSignal(); signal != 0) {
      // A large file is not read to its end after a request to end.
      EndBySignal(signal);
    }
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      if (sized_) {
        readTo_ += static_cast<std::uint64_t>(got);
        CheckWhole(got == 0);
      }
      return got > 0;
    }
    // EAGAIN: a FIFO opened without waiting that has nothing yet.
    if (errno != EINTR && errno != EAGAIN) {
      throw InputFileFailure{"cannot read " + Source() + ": " + std::strerror(errno)};
    }
  }
}

}  // namespace korvan
