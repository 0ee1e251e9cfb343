#include "host/printers/lpt1_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/message_writer.h"
#include "console/program_end.h"
#include "host/process/descriptor_flags.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

constexpr const char* kUsbPrinter = "/dev/usb/lp0";
constexpr const char* kParallelPrinter = "/dev/lp0";
// Character-device majors of the Linux parallel-port printer driver (lp) and
// of USB devices, under which usblp puts its printers (Documentation/admin-guide/devices.txt).
constexpr unsigned kLpMajor = 6;
constexpr unsigned kUsbMajor = 180;

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writes without letting SIGPIPE end the program, whatever its disposition:
// the signal is blocked for the call and, when the write met a reader that
// has gone, taken off again. The kernel raises it also when the reader goes
// part-way through and the write returns the bytes it took (pipe_write), so
// every short write is looked at, not only EPIPE.
// `maskError` is 0, or the error of a signal mask that could not be changed
// (the write is then not made) or put back: the print stops there, told,
// rather than risk a SIGPIPE that would end the program.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size, int& maskError) {
  sigset_t pipeOnly;
  sigset_t previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  maskError = pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  if (maskError != 0) return 0;
  sigset_t pending;
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t result = write(fd, data, size);
  const int error = errno;
  if (result != static_cast<ssize_t>(size) && !pendingBefore) {
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      const timespec noWait{};
      sigtimedwait(&pipeOnly, nullptr, &noWait);
    }
  }
  maskError = pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

}  // namespace

std::string Lpt1SettingFromEnvironment() {
  const char* value = std::getenv("KORVAN_LPT1");
  return value != nullptr ? std::string(value) : std::string();
}

std::string DefaultPrinterPath() { return access(kUsbPrinter, F_OK) == 0 ? kUsbPrinter : kParallelPrinter; }

PrinterFailure PrinterFailureOfStatus(int status) {
  // The order the lp driver itself tests them in (lp_check_status).
  if ((status & LP_POUTPA) != 0) return PrinterFailure::kPaperOut;
  if ((status & LP_PSELECD) == 0) return PrinterFailure::kNotReady;  // off line
  if ((status & LP_PERRORP) == 0) return PrinterFailure::kFault;     // active low
  return PrinterFailure::kIoError;
}

PrinterFailure PrinterFailureOfWriteError(int error, std::optional<int> status) {
  switch (error) {
    case ENOSPC: return PrinterFailure::kPaperOut;  // lp and usblp say paper out so
    // A printer file that can grow no further (the file-size limit, SIGXFSZ
    // being ignored) has run out of room as a full disk has: paper out.
    case EFBIG: return PrinterFailure::kPaperOut;
    case EAGAIN: return PrinterFailure::kNotReady;
    case EIO: return status ? PrinterFailureOfStatus(*status) : PrinterFailure::kIoError;
    case ENODEV:
    case ENXIO: return PrinterFailure::kUnavailable;  // unplugged, no such unit
    default: return PrinterFailure::kIoError;          // EPIPE among them
  }
}

Lpt1Printer::Lpt1Printer(std::string setting) : setting_(std::move(setting)) {
  if (!setting_.empty() && setting_.front() == '|') command_.emplace(setting_.substr(1));
}

Lpt1Printer::~Lpt1Printer() { Close(); }

PrinterFailure Lpt1Printer::Open() {
  if (command_) return command_->Start();
  if (fd_ >= 0) return PrinterFailure::kNone;
  if (!setting_.empty()) return OpenPath(setting_, true);
  // The default devices are never created: a missing printer is unavailable.
  return OpenPath(DefaultPrinterPath(), false);
}

PrinterFailure Lpt1Printer::OpenPath(const std::string& path, bool create) {
  // O_NONBLOCK for the opening: a FIFO without a reader fails at once
  // (ENXIO) instead of hanging the program.
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  path_ = path;
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(PrinterFailure::kUnavailable, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return Failed(PrinterFailure::kUnavailable, error);
  }
  // A FIFO or a socket keeps O_NONBLOCK and is waited on, so a reader that
  // stops reading cannot hold the program; anything else blocks as a
  // printer does (a printer device reports its trouble through LPABORT).
  polledWrites_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  if (!polledWrites_) {
    if (const int error = ChangeStatusFlags(fd, 0, O_NONBLOCK); error != 0) {
      close(fd);
      return Failed(PrinterFailure::kUnavailable, error);
    }
  }
  fd_ = fd;
  printerDevice_ = S_ISCHR(info.st_mode) && (major(info.st_rdev) == kLpMajor || major(info.st_rdev) == kUsbMajor);
  // Without it the driver waits for ever on a printer in trouble; with it
  // the write fails and the status tells why. A driver that refuses it
  // still prints, and is told at the end.
  if (printerDevice_ && ioctl(fd_, LPABORT, 1) != 0) {
    const std::string note =
        MessageLine(path_ + ": the printer cannot be set to report its trouble (LPABORT: " + std::strerror(errno) +
                    "), so a printer in trouble holds the print until it is ended");
    if (deviceNotes_.find(note) == std::string::npos) deviceNotes_ += note;
  }
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::Write(const char* data, std::size_t size, std::size_t& written) {
  if (command_) return command_->Write(data, size, written);
  written = 0;
  reason_.clear();
  if (fd_ < 0) return PrinterFailure::kUnavailable;
  while (written < size) {
    if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
    // A FIFO or a socket whose reader has gone raises SIGPIPE at the writer.
    int maskError = 0;
    const ssize_t n = polledWrites_ ? WriteWithoutSigpipe(fd_, data + written, size - written, maskError)
                                    : write(fd_, data + written, size - written);
    if (n > 0) written += static_cast<std::size_t>(n);
    if (maskError != 0) {
      reason_ = path_ + ": the signals held back while it is written could not be changed: " + std::strerror(maskError);
      return PrinterFailure::kIoError;
    }
    if (n > 0) continue;
    if (n == 0) {
      reason_ = path_ + ": it took no bytes";
      return PrinterFailure::kIoError;
    }
    const int error = errno;
    // Handlers are installed without SA_RESTART: a signal cuts a blocked
    // write short, and the loop's top tells a request to end from the rest.
    if (error == EINTR) continue;
    if (error == EAGAIN && polledWrites_) {
      WaitUntilWritable();
      continue;
    }
    return FailureOf(error);
  }
  return PrinterFailure::kNone;
}

void Lpt1Printer::WaitUntilWritable() {
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
    pollfd waits[3] = {{fd_, POLLOUT, 0}, {TerminationWakeDescriptor(), POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    const int ready = poll(waits, 3, SignalPollLimitMs());
    // POLLERR: the reader has gone, which the next write reports.
    if (ready > 0 && (waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return;
    // A stop asked for meanwhile is made at once.
    if (ready > 0 && waits[2].revents != 0) ServeSignals();
  }
}

PrinterFailure Lpt1Printer::EndRun(bool) { return command_ ? command_->Finish() : PrinterFailure::kNone; }

std::string Lpt1Printer::FailureNotes() const { return command_ ? command_->FailureNotes() : deviceNotes_; }

std::string Lpt1Printer::FailureReason() const { return command_ ? command_->FailureReason() : reason_; }

PrinterFailure Lpt1Printer::FailureOf(int error) {
  std::optional<int> status;
  int value = 0;
  if (printerDevice_ && error == EIO && ioctl(fd_, LPGETSTATUS, &value) == 0) status = value;
  return Failed(PrinterFailureOfWriteError(error, status), error);
}

PrinterFailure Lpt1Printer::Failed(PrinterFailure failure, int error) {
  reason_ = path_ + ": " + std::strerror(error);
  return failure;
}

void Lpt1Printer::Close() {
  // A job still running when the program ends is finished as a run's end
  // would finish it, unless the program has been asked to end.
  if (command_) command_->FinishQuietly();
  CloseIfOpen(fd_);
  printerDevice_ = false;
  polledWrites_ = false;
}

}  // namespace korvan
