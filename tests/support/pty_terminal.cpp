#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>  // login_tty
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/utf8.h"
#include "codepage/cp437.h"

namespace korvan::testing {
namespace {

using SteadyClock = std::chrono::steady_clock;

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// The child's environment: only what a run needs, so the user's own
// settings (KORVAN_LPT1 among them) never leak into a test.
std::vector<std::string> ChildEnvironment(const RunOptions& options, const std::string& directory) {
  std::map<std::string, std::string> values = {
      {"PATH", "/usr/bin:/bin"}, {"HOME", directory}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"},
      {"TERM", options.term}, {"TZ", "UTC"},
  };
  for (const auto& [name, value] : options.environment) values[name] = value;
  if (options.term.empty()) values.erase("TERM");
  std::vector<std::string> environment;
  for (const auto& [name, value] : values) environment.push_back(name + "=" + value);
  return environment;
}

[[noreturn]] void ExecChild(const RunOptions& options, const std::string& directory) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  std::vector<std::string> environment = ChildEnvironment(options, directory);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = options.binary;
  std::string shell = "/bin/sh", dashC = "-c", script = options.shellScript.value_or("");
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argv;
  if (options.shellScript) {
    for (std::string* word : {&shell, &dashC, &script}) argv.push_back(word->data());
  }
  argv.push_back(binary.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCONT}) signal(s, SIG_DFL);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

}  // namespace

std::string RepeatExpander::Expand(const char* bytes, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    switch (state_) {
      case State::kGround:
        if (c == '\x1b') {
          state_ = State::kEscape;
          sequence_.assign(1, c);
        } else {
          out += c;
          last_ = c >= 0x20 && c < 0x7F ? c : 0;
        }
        break;
      case State::kEscape:
        sequence_ += c;
        if (c == '[') {
          state_ = State::kControlSequence;
        } else if (c < 0x20 || c > 0x2F) {  // not an intermediate byte: the end
          out += sequence_;
          state_ = State::kGround;
        }
        break;
      case State::kControlSequence:
        sequence_ += c;
        if (c < 0x40 || c > 0x7E) break;  // parameters and intermediates
        state_ = State::kGround;
        if (c == 'b' && last_ != 0 &&
            sequence_.find_first_not_of("0123456789", 2) == sequence_.size() - 1) {
          const std::string count = sequence_.substr(2, sequence_.size() - 3);
          out.append(count.empty() ? 1 : std::min<std::size_t>(std::stoul(count), 65536), last_);
        } else {
          out += sequence_;
          last_ = 0;
        }
        break;
    }
  }
  return out;
}

int DosColour(int terminalIndex) {
  if (terminalIndex < 0) return terminalIndex;
  return ((terminalIndex & 1) << 2) | (terminalIndex & 2) | ((terminalIndex & 4) >> 2) | (terminalIndex & 8);
}

struct VTermCallbacks {
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    self->cursorRow_ = pos.row;
    self->cursorColumn_ = pos.col;
    self->cursorVisible_ = visible != 0;
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  // The terminal's answers to the program's queries (device attributes,
  // cursor position reports) go back as a terminal would send them.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (self->master_ >= 0) WriteAll(self->master_, std::string(bytes, length));
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, &VTermCallbacks::MoveCursor, &VTermCallbacks::TermProp, &VTermCallbacks::Bell,
    nullptr, nullptr, nullptr,
};
}  // namespace

PtyTerminal::PtyTerminal(RunOptions options) {
  if (options.binary.empty()) throw std::invalid_argument("no program to run");
  if (options.directory.empty()) {
    ownDirectory_.emplace();
    directory_ = ownDirectory_->path().string();
  } else {
    directory_ = options.directory;
  }
  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // ncurses switches to the alternate screen; reading the picture after
  // the program has ended needs the one buffer.
  vterm_screen_enable_altscreen(screen_, 0);
  vterm_screen_reset(screen_, 1);

  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  if (options.pipedInput && pipe(inputPipe) != 0) throw std::runtime_error("pipe failed");
  if (options.captureOutput && pipe(outputPipe) != 0) throw std::runtime_error("pipe failed");

  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Read before the program can change them.
  tcgetattr(master_, &initialModes_);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    close(master_);
    // A session of its own with the terminal as its controlling terminal on
    // descriptors 0 to 2.
    if (login_tty(slave) != 0) _exit(126);
    if (options.pipedInput) {
      dup2(inputPipe[0], STDIN_FILENO);
      close(inputPipe[0]);
      close(inputPipe[1]);
    }
    if (options.closeInput) close(STDIN_FILENO);
    for (const auto& [resource, bytes] : options.limits) {
      struct rlimit limit {};
      getrlimit(resource, &limit);
      limit.rlim_cur = static_cast<rlim_t>(bytes);
      if (setrlimit(resource, &limit) != 0) _exit(126);
    }
    if (options.captureOutput) {
      dup2(outputPipe[1], STDOUT_FILENO);
      close(outputPipe[0]);
      close(outputPipe[1]);
    }
    ExecChild(options, directory_);
  }
  close(slave);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Not inherited by the program of another terminal started later, which
  // would keep this one's input open or its terminal from hanging up.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  if (options.pipedInput) {
    close(inputPipe[0]);
    inputPipe_ = inputPipe[1];
    fcntl(inputPipe_, F_SETFD, FD_CLOEXEC);
    // A program that has ended makes a later write fail, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    WriteAll(inputPipe_, *options.pipedInput);
    if (!options.keepInputOpen) CloseInput();
  }
  if (options.captureOutput) {
    close(outputPipe[1]);
    outputPipe_ = outputPipe[0];
    fcntl(outputPipe_, F_SETFL, fcntl(outputPipe_, F_GETFL) | O_NONBLOCK);
  }
}

PtyTerminal::~PtyTerminal() {
  if (child_ > 0 && !exitStatus_) {
    kill(child_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (outputPipe_ >= 0) close(outputPipe_);
  CloseInput();
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::Reap(bool block) {
  if (child_ <= 0 || exitStatus_) return;
  int status = 0;
  const pid_t got = waitpid(child_, &status, block ? 0 : WNOHANG);
  if (got == child_) exitStatus_ = StatusOf(status);
}

void PtyTerminal::Send(const std::string& bytes) { WriteAll(master_, bytes); }

void PtyTerminal::SendInput(const std::string& bytes) {
  if (inputPipe_ >= 0) WriteAll(inputPipe_, bytes);
}

void PtyTerminal::CloseInput() {
  if (inputPipe_ >= 0) close(inputPipe_);
  inputPipe_ = -1;
}

void PtyTerminal::Signal(int signal) {
  if (child_ > 0 && !exitStatus_) kill(child_, signal);
}

void PtyTerminal::SignalForeground(int signal) {
  const pid_t group = tcgetpgrp(master_);  // on Linux the master reads the other side's group
  if (group > 0) kill(-group, signal);
}

void PtyTerminal::Hangup() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

struct termios PtyTerminal::Modes() const {
  struct termios modes {};
  tcgetattr(master_, &modes);
  return modes;
}

void PtyTerminal::Resize(int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
  vterm_set_size(vterm_, rows, columns);
}

bool PtyTerminal::Pump(std::chrono::milliseconds wait) {
  struct pollfd fds[2] = {{master_, POLLIN, 0}, {outputPipe_, POLLIN, 0}};
  const int ready = poll(fds, outputPipe_ >= 0 ? 2 : 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  bool got = false;
  char buffer[8192];
  if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
      const std::string shown = repeats_.Expand(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vterm_, shown.data(), shown.size());
      got = true;
    }
  }
  if (outputPipe_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
    for (;;) {
      const ssize_t n = read(outputPipe_, buffer, sizeof buffer);
      if (n <= 0) break;
      captured_.append(buffer, static_cast<std::size_t>(n));
      got = true;
    }
  }
  if (!got) std::this_thread::sleep_for(5ms);  // a hung-up side polls ready for ever
  return got;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = SteadyClock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    if (left <= 0ms) return false;
    Pump(std::min(left, 50ms));
  }
}

bool PtyTerminal::WaitForText(int row, int column, const std::string& utf8, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        std::string from;
        for (int c = column; c <= 80; ++c) AppendUtf8(CellAt(row, c).glyph, from);
        return from.rfind(utf8, 0) == 0;
      },
      timeout);
}

bool PtyTerminal::WaitForRawMode(std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // On Linux the master side reads the modes of the terminal's side.
        struct termios modes {};
        return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & (ICANON | ISIG)) == 0;
      },
      timeout);
}

void PtyTerminal::Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto end = SteadyClock::now() + timeout;
  auto lastOutput = SteadyClock::now();
  while (SteadyClock::now() < end && SteadyClock::now() - lastOutput < quiet) {
    if (Pump(20ms)) lastOutput = SteadyClock::now();
  }
}

ShownCell PtyTerminal::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  ShownCell shown;
  shown.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  shown.bold = cell.attrs.bold != 0;
  shown.blink = cell.attrs.blink != 0;
  shown.reverse = cell.attrs.reverse != 0;
  auto index = [](const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
    return -2;  // a direct colour: the program never sends one
  };
  shown.foreground = index(cell.fg, true);
  shown.background = index(cell.bg, false);
  return shown;
}

std::string PtyTerminal::RowText(int row) const {
  std::string text;
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  for (int column = 1; column <= columns; ++column) AppendUtf8(CellAt(row, column).glyph, text);
  return text;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line = RowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (row > 1) text += '\n';
    text += line;
  }
  return text;
}

bool PtyTerminal::HasExited() {
  Reap(false);
  return exitStatus_.has_value();
}

std::optional<int> PtyTerminal::WaitForExit(std::chrono::milliseconds timeout) {
  const auto end = SteadyClock::now() + timeout;
  while (!exitStatus_ && SteadyClock::now() < end) {
    Pump(20ms);
    Reap(false);
  }
  if (!exitStatus_) {
    kill(child_, SIGKILL);
    Reap(true);
    return std::nullopt;
  }
  Pump(0ms);  // what the program wrote last
  Settle(50ms, 500ms);
  return exitStatus_;
}

PipedRun RunPiped(const std::string& input, RunOptions options, std::chrono::milliseconds timeout) {
  if (options.binary.empty()) throw std::invalid_argument("no program to run");
  std::optional<TemporaryDirectory> own;
  std::string directory = options.directory;
  if (directory.empty()) {
    own.emplace();
    directory = own->path().string();
  }
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal: the program must not find one
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    ExecChild(options, directory);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  WriteAll(in[1], input);
  close(in[1]);
  PipedRun run;
  const auto end = SteadyClock::now() + timeout;
  bool outOpen = true, errOpen = true;
  while ((outOpen || errOpen) && SteadyClock::now() < end) {
    struct pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    if (poll(fds, 2, 50) <= 0) continue;
    char buffer[8192];
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? run.output : run.errors).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  int status = 0;
  pid_t got = 0;
  while (SteadyClock::now() < end && (got = waitpid(child, &status, WNOHANG)) == 0) std::this_thread::sleep_for(10ms);
  if (got == child) {
    run.exitStatus = StatusOf(status);
  } else {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(out[0]);
  close(err[0]);
  return run;
}

}  // namespace korvan::testing
