#include "host/lpt1_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/program_end.h"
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

// How long a command asked to end with SIGTERM gets before SIGKILL: the
// program's own end must come within a second of the request.
constexpr int kStopGraceMs = 400;
// Without a pidfd the command's end is looked for this often.
constexpr int kExitPollMs = 20;
// What is kept of a command's error output, and how much of it is shown.
constexpr std::size_t kErrorTailBytes = 4096;
constexpr int kNoteLines = 10;
// Notes of failed jobs kept for the end; the oldest go first.
constexpr std::size_t kNotesKept = 5;

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A descriptor that becomes readable once the process has ended, or -1 where
// the kernel has none (before Linux 5.3); the caller then looks now and then.
int ProcessExitDescriptor(pid_t process) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
#else
  (void)process;
  return -1;
#endif
}

// True once the process has ended, without reaping it.
bool HasEnded(pid_t process) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Why a job whose command ended with `status` failed; empty when it did not.
std::string HowTheCommandFailed(int status, bool leftInput) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "was ended by signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  if (leftInput) return "ended before it had read everything it was sent";
  return {};
}

// The last `count` lines of the text, each ended by a newline.
std::vector<std::string> LastLines(const std::string& text, int count) {
  std::vector<std::string> lines;
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  while (end > 0 && static_cast<int>(lines.size()) < count) {
    const std::size_t newline = text.rfind('\n', end - 1);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(lines.begin(), std::move(line));
    if (newline == std::string::npos) break;
    end = newline;
  }
  return lines;
}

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
  // O_NONBLOCK for the opening: a FIFO without a reader fails at once
  // (ENXIO) instead of hanging the program.
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PrinterFailure::kUnavailable;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return PrinterFailure::kUnavailable;
  }
  // A FIFO or a socket keeps O_NONBLOCK and is waited on, so a reader that
  // stops reading cannot hold the program; anything else blocks as a
  // printer does (a printer device reports its trouble through LPABORT).
  polledWrites_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  if (!polledWrites_ && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return PrinterFailure::kUnavailable;
  }
  fd_ = fd;
  printerDevice_ = S_ISCHR(info.st_mode) && (major(info.st_rdev) == kLpMajor || major(info.st_rdev) == kUsbMajor);
  if (printerDevice_) {
    // Without it the driver waits for ever on a printer in trouble; with it
    // the write fails and the status tells why.
    ioctl(fd_, LPABORT, 1);
  }
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::OpenCommand(const std::string& command) {
  int input[2];
  int errors[2];
  if (pipe2(input, O_CLOEXEC) != 0) return PrinterFailure::kUnavailable;
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return PrinterFailure::kUnavailable;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The bytes on standard input; the command's output stays off the screen,
  // which the program alone draws, and its error output is kept for the
  // report at the end. Nothing else of ours reaches it.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Descriptors the program inherited without close-on-exec stay out too.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The program ignores SIGPIPE and SIGXFSZ, and an ignored signal stays
  // ignored across exec; the command gets the defaults back, no blocked
  // signals, and a session of its own, so it has no controlling terminal
  // and cannot draw into the picture or take keys.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::string shell = "sh";
  std::string option = "-c";
  std::string text = command;
  char* arguments[] = {shell.data(), option.data(), text.data(), nullptr};
  pid_t child = -1;
  const int result = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(errors[1]);
  if (result != 0) {
    close(input[0]);
    close(input[1]);
    close(errors[0]);
    return PrinterFailure::kUnavailable;
  }
  command_ = child;
  fd_ = input[1];
  // Holding the read end as well keeps SIGPIPE and EPIPE away (a command
  // that has gone is seen through its exit instead) and tells at the end
  // whether the command left bytes unread.
  readEnd_ = input[0];
  errorOutput_ = errors[0];
  commandExit_ = ProcessExitDescriptor(child);
  SetNonBlocking(fd_);
  SetNonBlocking(errorOutput_);
  polledWrites_ = true;
  printerDevice_ = false;
  errorTail_.clear();
  inputRefused_ = false;
  return PrinterFailure::kNone;
}

PrinterFailure Lpt1Printer::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (fd_ < 0) return PrinterFailure::kUnavailable;
  // A FIFO or a socket whose reader has gone raises SIGPIPE at the writer.
  const bool mayRaiseSigpipe = polledWrites_ && command_ < 0;
  while (written < size) {
    if (const int signal = TerminationSignal(); signal != 0) EndForTermination(signal);
    const ssize_t n = mayRaiseSigpipe ? WriteWithoutSigpipe(fd_, data + written, size - written)
                                      : write(fd_, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return PrinterFailure::kIoError;
    const int error = errno;
    // Handlers are installed without SA_RESTART: a signal cuts a blocked
    // write short, and the loop's top tells a request to end from the rest.
    if (error == EINTR) continue;
    if (error == EAGAIN && polledWrites_) {
      if (WaitUntilWritable()) continue;
      // The command has ended and will never read the rest.
      inputRefused_ = true;
      return PrinterFailure::kIoError;
    }
    return FailureOf(error);
  }
  return PrinterFailure::kNone;
}

bool Lpt1Printer::WaitUntilWritable() {
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndForTermination(signal);
    pollfd waits[4];
    nfds_t count = 0;
    waits[count++] = {fd_, POLLOUT, 0};
    const nfds_t exitAt = count;
    if (commandExit_ >= 0) waits[count++] = {commandExit_, POLLIN, 0};
    const nfds_t errorsAt = count;
    if (errorOutput_ >= 0) waits[count++] = {errorOutput_, POLLIN, 0};
    if (TerminationWakeDescriptor() >= 0) waits[count++] = {TerminationWakeDescriptor(), POLLIN, 0};
    const bool lookNowAndThen = command_ > 0 && commandExit_ < 0;
    const int ready = poll(waits, count, lookNowAndThen ? kExitPollMs : -1);
    if (ready < 0 && errno != EINTR) return true;  // the write tells what is wrong
    if (ready <= 0 && !lookNowAndThen) continue;
    if (errorOutput_ >= 0 && errorsAt < count && waits[errorsAt].revents != 0) TakeErrorOutput();
    // POLLERR: a FIFO's reader has gone, which the write then reports.
    if ((waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return true;
    if (command_ > 0) {
      const bool ended = commandExit_ >= 0 ? exitAt < count && (waits[exitAt].revents & POLLIN) != 0 : HasEnded(command_);
      if (ended) return false;
    }
  }
}

std::optional<int> Lpt1Printer::FinishCommand() {
  // The end of its input: a command such as cat or lp now finishes its job.
  CloseIfOpen(fd_);
  for (;;) {
    if (TerminationSignal() != 0) {
      StopCommand();
      return std::nullopt;
    }
    int status = 0;
    const pid_t done = waitpid(command_, &status, WNOHANG);
    if (done == command_) {
      TakeErrorOutput();
      return status;
    }
    // Reaped elsewhere (SIGCHLD ignored by a parent's choice): nothing to tell.
    if (done < 0 && errno != EINTR) return 0;
    pollfd waits[3];
    nfds_t count = 0;
    if (commandExit_ >= 0) waits[count++] = {commandExit_, POLLIN, 0};
    const nfds_t errorsAt = count;
    if (errorOutput_ >= 0) waits[count++] = {errorOutput_, POLLIN, 0};
    if (TerminationWakeDescriptor() >= 0) waits[count++] = {TerminationWakeDescriptor(), POLLIN, 0};
    poll(waits, count, commandExit_ >= 0 ? -1 : kExitPollMs);
    if (errorOutput_ >= 0 && errorsAt < count && waits[errorsAt].revents != 0) TakeErrorOutput();
  }
}

void Lpt1Printer::StopCommand() {
  if (command_ <= 0) return;
  CloseIfOpen(fd_);
  // The command leads a process group of its own: the shell and whatever it
  // started are asked to end together.
  kill(-command_, SIGTERM);
  int status = 0;
  bool reaped = false;
  for (int waited = 0; waited < kStopGraceMs && !reaped; waited += 10) {
    const pid_t done = waitpid(command_, &status, WNOHANG);
    reaped = done == command_ || (done < 0 && errno != EINTR);
    if (!reaped) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  if (!reaped) {
    kill(-command_, SIGKILL);
    while (waitpid(command_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ForgetCommand();
}

void Lpt1Printer::TakeErrorOutput() {
  char buffer[4096];
  while (errorOutput_ >= 0) {
    const ssize_t got = read(errorOutput_, buffer, sizeof buffer);
    if (got > 0) {
      errorTail_.append(buffer, static_cast<std::size_t>(got));
      if (errorTail_.size() > 2 * kErrorTailBytes) errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // The end of it (every writer has closed it), or nothing more for now.
    if (got == 0) CloseIfOpen(errorOutput_);
    return;
  }
}

void Lpt1Printer::EndForTermination(int signal) {
  StopCommand();
  throw ProgramEnd{false, 128 + signal};
}

void Lpt1Printer::ForgetCommand() {
  CloseIfOpen(fd_);
  CloseIfOpen(readEnd_);
  CloseIfOpen(errorOutput_);
  CloseIfOpen(commandExit_);
  command_ = -1;
  errorTail_.clear();
  inputRefused_ = false;
  polledWrites_ = false;
}

void Lpt1Printer::NoteFailedJob(const std::string& howItEnded) {
  std::string note = "korvan: the printer command \"" + setting_.substr(1) + "\" " + howItEnded;
  const std::vector<std::string> lines = LastLines(errorTail_, kNoteLines);
  note += lines.empty() ? ".\n" : "; the last it wrote on its error output:\n";
  for (const std::string& line : lines) note += "  " + line + "\n";
  if (notes_.size() == kNotesKept) {
    notes_.erase(notes_.begin());
    ++notesDropped_;
  }
  notes_.push_back(std::move(note));
}

std::string Lpt1Printer::FailureNotes() const {
  std::string text;
  if (notesDropped_ > 0) text += "korvan: " + std::to_string(notesDropped_) + " earlier failed print jobs are not shown.\n";
  for (const std::string& note : notes_) text += note;
  return text;
}

std::optional<std::string> Lpt1Printer::FinishJob() {
  const std::optional<int> status = FinishCommand();
  if (!status) return std::nullopt;
  int unread = 0;
  const bool leftInput = inputRefused_ || (ioctl(readEnd_, FIONREAD, &unread) == 0 && unread > 0);
  std::string failure = HowTheCommandFailed(*status, leftInput);
  if (!failure.empty()) NoteFailedJob(failure);
  ForgetCommand();
  return failure;
}

PrinterFailure Lpt1Printer::EndRun(bool) {
  if (command_ <= 0) return PrinterFailure::kNone;
  const std::optional<std::string> failure = FinishJob();
  if (!failure) throw ProgramEnd{false, 128 + TerminationSignal()};
  return failure->empty() ? PrinterFailure::kNone : PrinterFailure::kIoError;
}

PrinterFailure Lpt1Printer::FailureOf(int error) const {
  std::optional<int> status;
  int value = 0;
  if (printerDevice_ && error == EIO && ioctl(fd_, LPGETSTATUS, &value) == 0) status = value;
  return PrinterFailureOfWriteError(error, status);
}

void Lpt1Printer::Close() {
  // A job still running when the program ends is finished as a run's end
  // would finish it, unless the program has been asked to end.
  if (command_ > 0) FinishJob();
  CloseIfOpen(fd_);
  printerDevice_ = false;
  polledWrites_ = false;
}

}  // namespace korvan
