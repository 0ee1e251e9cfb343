#include "host/lpt1_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "host/signals.h"

extern char** environ;

namespace korvan {
namespace {

constexpr const char* kUsbPrinter = "/dev/usb/lp0";
constexpr const char* kParallelPrinter = "/dev/lp0";
// Character-device majors of the Linux parallel-port printer driver (lp) and
// of USB devices, under which usblp puts its printers (Documentation/admin-guide/devices.txt).
constexpr unsigned kLpMajor = 6;
constexpr unsigned kUsbMajor = 180;

// Writes without letting SIGPIPE end the program, whatever its disposition:
// the signal is blocked for the call and, when the write met a reader that
// has gone, taken off again. The kernel raises it also when the reader goes
// part-way through and the write returns the bytes it took (pipe_write), so
// every short write is looked at, not only EPIPE.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeOnly;
  sigset_t previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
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
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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

Lpt1Printer::Lpt1Printer(std::string setting) : setting_(std::move(setting)) {}

Lpt1Printer::~Lpt1Printer() { Close(); }

PrinterFailure Lpt1Printer::Open() {
  if (fd_ >= 0) return PrinterFailure::kNone;
  if (!setting_.empty() && setting_.front() == '|') return OpenCommand(setting_.substr(1));
  if (!setting_.empty()) return OpenPath(setting_, true);
  // The default devices are never created: a missing printer is unavailable.
  return OpenPath(DefaultPrinterPath(), false);
}

PrinterFailure Lpt1Printer::OpenPath(const std::string& path, bool create) {
  // O_NONBLOCK for the opening only: a FIFO without a reader fails at once
  // (ENXIO) instead of hanging the program.
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PrinterFailure::kUnavailable;
  struct stat info {};
  if (fstat(fd, &info) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return PrinterFailure::kUnavailable;
  }
  fd_ = fd;
  printerDevice_ = S_ISCHR(info.st_mode) && (major(info.st_rdev) == kLpMajor || major(info.st_rdev) == kUsbMajor);
  mayRaiseSigpipe_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  if (printerDevice_) {
    // Without it the driver waits for ever on a printer in trouble; with it
    // the write fails and the status tells why.
    ioctl(fd_, LPABORT, 1);
  }
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::OpenCommand(const std::string& command) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return PrinterFailure::kUnavailable;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The bytes on standard input; the command's own output stays off the
  // screen, which the program alone draws.
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The program ignores SIGPIPE and an ignored signal stays ignored across
  // exec; the command gets the default back, and no blocked signals.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string shell = "sh";
  std::string option = "-c";
  std::string text = command;
  char* arguments[] = {shell.data(), option.data(), text.data(), nullptr};
  pid_t child = -1;
  const int result = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (result != 0) {
    close(ends[1]);
    return PrinterFailure::kUnavailable;
  }
  fd_ = ends[1];
  command_ = child;
  printerDevice_ = false;
  mayRaiseSigpipe_ = true;
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (fd_ < 0) return PrinterFailure::kUnavailable;
  while (written < size) {
    const ssize_t n = mayRaiseSigpipe_ ? WriteWithoutSigpipe(fd_, data + written, size - written)
                                       : write(fd_, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return PrinterFailure::kIoError;
    const int error = errno;
    // Handlers are installed without SA_RESTART. A stray signal goes on with
    // the write; a request to end the program stops it, so that a command
    // that no longer reads cannot hold the program for ever.
    if (error == EINTR && TerminationSignal() == 0) continue;
    return FailureOf(error);
  }
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::FailureOf(int error) const {
  std::optional<int> status;
  int value = 0;
  if (printerDevice_ && error == EIO && ioctl(fd_, LPGETSTATUS, &value) == 0) status = value;
  return PrinterFailureOfWriteError(error, status);
}

void Lpt1Printer::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (command_ > 0) {
    int status = 0;
    while (waitpid(command_, &status, 0) < 0 && errno == EINTR) {
    }
    command_ = -1;
  }
  printerDevice_ = false;
  mayRaiseSigpipe_ = false;
}

}  // namespace korvan
