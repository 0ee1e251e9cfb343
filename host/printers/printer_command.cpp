#include "host/printers/printer_command.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "console/message_writer.h"
#include "console/program_end.h"
#include "host/process/descriptor_flags.h"
#include "host/process/signals.h"

extern char** environ;

namespace korvan {
namespace {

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

// The last `count` lines of the text, without their line ends.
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

}  // namespace

PrinterCommand::PrinterCommand(std::string command) : command_(std::move(command)) {}

PrinterCommand::~PrinterCommand() { FinishQuietly(); }

PrinterFailure PrinterCommand::Start() {
  if (Running()) return PrinterFailure::kNone;
  reason_.clear();
  int input[2];
  int errors[2];
  if (pipe2(input, O_CLOEXEC) != 0) return NotStarted(errno);
  if (pipe2(errors, O_CLOEXEC) != 0) {
    const int error = errno;
    close(input[0]);
    close(input[1]);
    return NotStarted(error);
  }
  // Our ends only, before the command starts: its own read end and write end
  // block, as a command expects of its standard input and error. Ours never
  // do, so that a command that stops reading cannot hold the program.
  int flagsError = ChangeStatusFlags(input[1], O_NONBLOCK, 0);
  if (flagsError == 0) flagsError = ChangeStatusFlags(errors[0], O_NONBLOCK, 0);
  if (flagsError != 0) {
    for (const int fd : {input[0], input[1], errors[0], errors[1]}) close(fd);
    return NotStarted(flagsError);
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
  // signals, and a session of its own.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::string shell = "sh";
  std::string option = "-c";
  std::string text = command_;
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
    return NotStarted(result);
  }
  process_ = child;
  input_ = input[1];
  // Holding the read end as well keeps SIGPIPE and EPIPE away (a command
  // that has gone is seen through its exit instead) and tells at the end
  // whether the command left bytes unread.
  readEnd_ = input[0];
  errorOutput_ = errors[0];
  exit_ = ProcessExitDescriptor(child);
  errorTail_.clear();
  inputRefused_ = false;
  return PrinterFailure::kNone;
}

PrinterFailure PrinterCommand::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (input_ < 0) return PrinterFailure::kUnavailable;
  while (written < size) {
    if (const int signal = TerminationSignal(); signal != 0) EndForTermination(signal);
    const ssize_t n = write(input_, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : 0;
    if (n < 0 && error == EAGAIN) {
      if (WaitUntilWritable()) continue;
      // The command has ended and will never read the rest.
      inputRefused_ = true;
      reason_ = Named() + " ended before it had read everything it was sent";
    } else {
      reason_ = Named() + ": " + (error != 0 ? strerror(error) : "its input took no bytes");
    }
    return PrinterFailure::kIoError;
  }
  return PrinterFailure::kNone;
}

PrinterCommand::JobWait PrinterCommand::Waits(bool forInput) const {
  JobWait wait;
  if (forInput) wait.fds[wait.count++] = {input_, POLLOUT, 0};
  wait.exitAt = wait.count;
  if (exit_ >= 0) wait.fds[wait.count++] = {exit_, POLLIN, 0};
  wait.errorsAt = wait.count;
  if (errorOutput_ >= 0) wait.fds[wait.count++] = {errorOutput_, POLLIN, 0};
  // Readable from the first request to end the program on, so a request
  // that comes just before poll() still cuts the wait short.
  if (TerminationWakeDescriptor() >= 0) wait.fds[wait.count++] = {TerminationWakeDescriptor(), POLLIN, 0};
  wait.signalsAt = wait.count;
  if (SignalWakeDescriptor() >= 0) wait.fds[wait.count++] = {SignalWakeDescriptor(), POLLIN, 0};
  return wait;
}

int PrinterCommand::Wait(JobWait& wait) {
  // Without a pidfd the end is looked for now and then; without a wake-up
  // pipe, the request to end.
  const int limit = SignalPollLimitMs();
  const int timeout = exit_ >= 0 ? limit : limit < 0 ? kExitPollMs : std::min(limit, kExitPollMs);
  const int ready = poll(wait.fds, wait.count, timeout);
  if (errorOutput_ >= 0 && wait.errorsAt < wait.count && wait.fds[wait.errorsAt].revents != 0) TakeErrorOutput();
  // A stop asked for (SIGTSTP) is made now, the terminal given back, not
  // once the command reads again or ends; the command, in a session of its
  // own, goes on meanwhile.
  if (wait.signalsAt < wait.count && wait.fds[wait.signalsAt].revents != 0) ServeSignals();
  return ready;
}

bool PrinterCommand::WaitUntilWritable() {
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndForTermination(signal);
    JobWait wait = Waits(true);
    const int ready = Wait(wait);
    if (ready < 0 && errno != EINTR) return true;  // the write tells what is wrong
    if ((wait.fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return true;
    const bool ended =
        exit_ >= 0 ? wait.exitAt < wait.count && (wait.fds[wait.exitAt].revents & POLLIN) != 0 : HasEnded(process_);
    if (ended) return false;
  }
}

std::optional<int> PrinterCommand::WaitForEnd() {
  // The end of its input: a command such as cat or lp now finishes its job.
  CloseIfOpen(input_);
  for (;;) {
    if (TerminationSignal() != 0) {
      Stop();
      return std::nullopt;
    }
    int status = 0;
    const pid_t done = waitpid(process_, &status, WNOHANG);
    if (done == process_) {
      TakeErrorOutput();
      return status;
    }
    // Reaped elsewhere (SIGCHLD ignored by a parent's choice): nothing to tell.
    if (done < 0 && errno != EINTR) return 0;
    JobWait wait = Waits(false);
    Wait(wait);
  }
}

std::optional<std::string> PrinterCommand::EndJob() {
  const std::optional<int> status = WaitForEnd();
  if (!status) return std::nullopt;
  int unread = 0;
  const bool leftInput = inputRefused_ || (ioctl(readEnd_, FIONREAD, &unread) == 0 && unread > 0);
  std::string failure = HowTheCommandFailed(*status, leftInput);
  if (!failure.empty()) {
    reason_ = Named() + " " + failure;
    Note(failure);
  }
  Forget();
  return failure;
}

PrinterFailure PrinterCommand::Finish() {
  if (!Running()) return PrinterFailure::kNone;
  const std::optional<std::string> failure = EndJob();
  if (!failure) EndBySignal(TerminationSignal());
  return failure->empty() ? PrinterFailure::kNone : PrinterFailure::kIoError;
}

void PrinterCommand::FinishQuietly() {
  if (Running()) EndJob();
}

void PrinterCommand::Cancel() {
  if (!Running()) return;
  if (HasEnded(process_)) {
    EndJob();
  } else {
    Stop();
  }
}

void PrinterCommand::Stop() {
  if (!Running()) return;
  // The command leads a process group of its own: the shell and whatever it
  // started are asked to end together. Its input stays open until it has
  // gone (Forget closes it): a command such as lp takes the end of its input
  // for the end of a whole job, and would print the part it has.
  kill(-process_, SIGTERM);
  int status = 0;
  bool reaped = false;
  for (int waited = 0; waited < kStopGraceMs && !reaped; waited += 10) {
    const pid_t done = waitpid(process_, &status, WNOHANG);
    reaped = done == process_ || (done < 0 && errno != EINTR);
    if (!reaped) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  if (!reaped) {
    kill(-process_, SIGKILL);
    while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Forget();
}

void PrinterCommand::EndForTermination(int signal) {
  Stop();
  EndBySignal(signal);
}

void PrinterCommand::TakeErrorOutput() {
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

void PrinterCommand::Forget() {
  CloseIfOpen(input_);
  CloseIfOpen(readEnd_);
  CloseIfOpen(errorOutput_);
  CloseIfOpen(exit_);
  process_ = -1;
  errorTail_.clear();
  inputRefused_ = false;
}

std::string PrinterCommand::Named() const { return "the printer command \"" + command_ + "\""; }

PrinterFailure PrinterCommand::NotStarted(int error) {
  reason_ = Named() + " could not be started: " + strerror(error);
  return PrinterFailure::kUnavailable;
}

void PrinterCommand::Note(const std::string& howItEnded) {
  // The command's text and its own words are outside text: each line goes
  // through the message writer, so nothing of them acts on the terminal.
  const std::vector<std::string> lines = LastLines(errorTail_, kNoteLines);
  std::string note = MessageLine(Named() + " " + howItEnded +
                                 (lines.empty() ? "." : "; the last it wrote on its error output:"));
  for (const std::string& line : lines) note += MessageLine(line, "  ");
  if (notes_.size() == kNotesKept) {
    notes_.erase(notes_.begin());
    ++notesDropped_;
  }
  notes_.push_back(std::move(note));
}

std::string PrinterCommand::FailureNotes() const {
  std::string text;
  if (notesDropped_ > 0) text += MessageLine(std::to_string(notesDropped_) + " earlier failed print jobs are not shown.");
  for (const std::string& note : notes_) text += note;
  return text;
}

}  // namespace korvan
