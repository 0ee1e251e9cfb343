// The program's figures, each measured beside its reference in the same run,
// printed as one table with the target and whether it is met. Run by
// scripts/bench as: korvan_figures PATH-TO-KORVAN. Exits 1 when an output is
// not as expected or a target is not met.
//
// Figures: printing a mailing list (the real binary, redirected keys) to a
// file printer and to `|cat > FILE`, beside cat copying the same printer
// bytes from file to file, each as the CPU a long list takes over a short
// one, so that the start of a process counts for neither; the peak memory of
// both lists; the instructions of each, counted by callgrind when valgrind
// is there; all of it again, but `|cat > FILE`, for a list of 0 to 5 short
// words a line; the ordinary lists to pdf:FILE on 5160 sheets (30 labels a
// page), with the label layout and with layout=form: CPU and wall over the
// short list, the PDF's size and the peak memory; 32767 copies of a label in process (CPU and printer writes) to
// a file and to `|cat > FILE`, beside cat of their bytes, and in a
// pseudo-terminal (wall, CPU, terminal bytes); the bytes for one typed
// character and for a full redraw of the main menu; the time to the title
// screen; reading a list field by field beside a plain byte scan; the peak
// memory of `korvan import` over files made to cost memory (blank lines, a
// line or cell of 100 MB, ten million separators, a vCard photo of 100 MB,
// vCard values of 64 MiB of bytes that begin no character, /dev/zero); and
// the import of 100,000 contacts with --households --sort postcode, which
// hold the labels, beside a plain import of them (CPU, peak memory).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/screen_loop.h"
#include "bench/bench_labels.h"
#include "bench/counting_printer.h"
#include "console/printer_channel.h"
#include "files/file_channel.h"
#include "host/printers/lpt1_printer.h"
#include "host/files/posix_file_system.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

constexpr int kLongList = 300000;
constexpr int kShortList = 1000;
constexpr int kReadList = 100000;
constexpr int kCopies = 32767;
constexpr int kRepeats = 5;       // runs of each contender; the least CPU counts
constexpr int kStartRuns = 5;     // starts timed to the title; the median counts

double WallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// User and system seconds of the children waited for so far.
double ChildrenCpuNow() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two kinds of list: the four labels of ordinary shapes in turn, and
// labels of 0 to 5 short words a line (bench/bench_labels.h).
enum class ListKind { kOrdinary, kShortWords };

LabelRecord ListLabel(ListKind kind, int n) {
  return kind == ListKind::kOrdinary ? kLabels[static_cast<std::size_t>(n) % kLabelKinds]
                                     : ShortWordLabel(static_cast<std::uint64_t>(n));
}

// A mailing list of `labels` labels: five quoted lines each, CR LF after each.
void WriteMailingList(const fs::path& path, int labels, ListKind kind = ListKind::kOrdinary) {
  std::string text;
  for (int n = 0; n < labels; ++n) {
    for (const LabelLine& line : ListLabel(kind, n)) text += "\"" + line + "\"\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
}

// ------------------------------------------------------- child processes

std::vector<std::string> ChildEnvironment(const fs::path& home, const std::string& printer) {
  return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm-256color",
          "KORVAN_LPT1=" + printer};
}

struct Pointers {
  explicit Pointers(std::vector<std::string>& texts) {
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
  }
  std::vector<char*> list;
};

struct ChildRun {
  double cpu = 0;       // user and system seconds of the child and what it waited for
  long peakKb = 0;      // its peak resident memory
  double wall = 0;
  bool ok = false;      // exited with status 0
  int exitStatus = -1;  // its exit status; -1 when it did not exit
};

// Runs argv in `directory` with standard input from `input` and standard
// output to `output`; its own resource use comes from wait4, so earlier
// children do not blur it.
ChildRun RunChildHere(std::vector<std::string> argv, std::vector<std::string> environment, const std::string& directory,
                      const std::string& input, const std::string& output) {
  Pointers args(argv);
  Pointers envp(environment);
  ChildRun run;
  const double start = WallNow();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    close(in);
    close(out);
    execve(args.list[0], args.list.data(), envp.list.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.wall = WallNow() - start;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Starts the measured children from a small process forked before this one
// grows. A forked child starts with its parent's resident pages counted in
// its peak (Linux copies the count at fork and keeps it across exec), so a
// child forked from here after the big lists were built would show their
// memory as its own.
class Launcher {
 public:
  // Call first thing in main.
  void Start() {
    int requests[2], results[2];
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(results, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(requests[1]);
      close(results[0]);
      Serve(requests[0], results[1]);
      _exit(0);
    }
    close(requests[0]);
    close(results[1]);
    requests_ = requests[1];
    results_ = results[0];
  }
  ~Launcher() {
    if (requests_ >= 0) close(requests_);
    if (results_ >= 0) close(results_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  ChildRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const fs::path& directory, const std::string& input, const std::string& output) {
    std::string request;
    auto put = [&request](const std::string& text) {
      const std::uint32_t size = static_cast<std::uint32_t>(text.size());
      request.append(reinterpret_cast<const char*>(&size), sizeof size);
      request += text;
    };
    put(std::to_string(argv.size()));
    for (const std::string& arg : argv) put(arg);
    put(std::to_string(environment.size()));
    for (const std::string& entry : environment) put(entry);
    put(directory.string());
    put(input);
    put(output);
    const std::uint32_t size = static_cast<std::uint32_t>(request.size());
    ChildRun run;
    if (!WriteAll(requests_, reinterpret_cast<const char*>(&size), sizeof size) ||
        !WriteAll(requests_, request.data(), request.size()) ||
        !ReadAll(results_, reinterpret_cast<char*>(&run), sizeof run)) {
      return ChildRun{};
    }
    return run;
  }

 private:
  static bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = write(fd, data, size);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = read(fd, data, size);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  static void Serve(int requests, int results) {
    for (;;) {
      std::uint32_t size = 0;
      if (!ReadAll(requests, reinterpret_cast<char*>(&size), sizeof size)) return;
      std::string request(size, '\0');
      if (!ReadAll(requests, request.data(), size)) return;
      std::size_t at = 0;
      auto take = [&]() {
        std::uint32_t length = 0;
        std::memcpy(&length, request.data() + at, sizeof length);
        at += sizeof length;
        std::string text = request.substr(at, length);
        at += length;
        return text;
      };
      std::vector<std::string> argv, environment;
      for (unsigned long n = std::stoul(take()); n > 0; --n) argv.push_back(take());
      for (unsigned long n = std::stoul(take()); n > 0; --n) environment.push_back(take());
      const std::string directory = take();
      const std::string input = take();
      const std::string output = take();
      const ChildRun run = RunChildHere(argv, environment, directory, input, output);
      if (!WriteAll(results, reinterpret_cast<const char*>(&run), sizeof run)) return;
    }
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int results_ = -1;
};

Launcher launcher;

// ------------------------------------------------------ the pseudo-terminal

// The real binary in a pseudo-terminal of 80 x 25; everything it writes is
// kept, with the time each piece arrived.
class PtyRun {
 public:
  PtyRun(const std::string& binary, const fs::path& directory, std::vector<std::string> environment) {
    std::vector<std::string> argv = {binary};
    Pointers args(argv);
    Pointers envp(environment);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    started_ = WallNow();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      execve(args.list[0], args.list.data(), envp.list.data());
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool Started() const { return pid_ > 0; }
  double StartedAt() const { return started_; }
  const std::string& Output() const { return output_; }

  // Takes what arrives within `milliseconds`; false when nothing came.
  bool Pump(int milliseconds) {
    pollfd input{master_, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return false;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    lastArrival_ = WallNow();
    return true;
  }

  // Waits until `text` has arrived at or after `from`; the time it was seen.
  std::optional<double> WaitFor(const std::string& text, std::size_t from, double timeout = 20) {
    const double deadline = WallNow() + timeout;
    for (;;) {
      if (output_.find(text, from) != std::string::npos) return lastArrival_;
      if (WallNow() > deadline) return std::nullopt;
      Pump(20);
    }
  }

  // Takes output until none has come for `quietMs`.
  void Settle(int quietMs = 250) {
    while (Pump(quietMs)) {
    }
  }

  // The terminal in raw mode: keys sent from now on reach the program as keys.
  bool WaitForRawMode(double timeout = 10) {
    const double deadline = WallNow() + timeout;
    while (WallNow() < deadline) {
      termios modes{};
      if (tcgetattr(master_, &modes) == 0 && (modes.c_lflag & (ICANON | ISIG)) == 0) return true;
      Pump(5);
    }
    return false;
  }

  void Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  void Signal(int signal) { kill(pid_, signal); }

  // The CPU time the program has used so far (it is single-threaded).
  double CpuSoFar() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    unsigned long long nanoseconds = 0;
    if (in >> nanoseconds) return static_cast<double>(nanoseconds) / 1e9;
    return -1;
  }

  // Waits for the end, taking output meanwhile; true for exit status 0.
  bool Finish(double timeout = 20) {
    const double deadline = WallNow() + timeout;
    while (WallNow() < deadline) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        Settle(20);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      Pump(20);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  double started_ = 0;
  double lastArrival_ = 0;
  std::string output_;
};

// ------------------------------------------------------------ in process

// Counts what the program asks to be shown; shows nothing.
class CountingDisplay : public Display {
 public:
  void Present(const TextScreen&) override { ++presents; }
  void PresentSoon(const TextScreen&) override { ++soonPresents; }
  void PresentHeld(const TextScreen&) override {}
  void Bell() override {}
  long presents = 0;
  long soonPresents = 0;
};

// Keys in order, each call's start and end times kept; then the end of input.
class TimedKeys : public KeySource {
 public:
  explicit TimedKeys(const std::string& text) {
    for (char c : text) keys_.push_back(Key::Character(static_cast<std::uint8_t>(c)));
  }
  KeyEvent NextKey() override {
    asked.push_back({WallNow(), ThreadCpuNow(), ChildrenCpuNow()});
    if (keys_.empty()) return KeyEvent{KeyEvent::Kind::kEndOfInput, {}};
    const Key key = keys_.front();
    keys_.pop_front();
    given.push_back({WallNow(), ThreadCpuNow(), ChildrenCpuNow()});
    return KeyEvent{KeyEvent::Kind::kKey, key};
  }
  bool KeyWaiting() override { return !keys_.empty(); }
  void DiscardTypeAhead() override {}

  struct Moment {
    double wall, cpu, children;
  };
  std::vector<Moment> asked, given;  // by the key's index

 private:
  std::deque<Key> keys_;
};

// A clock whose pause takes no wall time.
class QuickClock : public Clock {
 public:
  TimeOfDay Now() override {
    const long h = hundredths_ % (24L * 3600 * 100);
    return {static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60), static_cast<int>(h / 100 % 60),
            static_cast<int>(h % 100)};
  }
  Date Today() override { return {2026, 12, 22}; }
  void Sleep(int milliseconds) override { hundredths_ += (milliseconds + 9) / 10; }

 private:
  long hundredths_ = 12L * 3600 * 100;
};

// The keys that make one label, say it is right, do not save it, and ask
// for `copies` copies; the printer-ready key is not among them.
std::string CopiesKeys(const LabelRecord& label, int copies) {
  std::string keys = "1\r";
  for (const LabelLine& line : label) keys += line + "\r";
  return keys + "YN" + std::to_string(copies) + "\r";
}

std::string OneCopyBytes(const LabelRecord& label) {
  std::string bytes;
  for (const LabelLine& line : label) bytes += line + "\r\n";
  return bytes + "\r\n";
}

struct InProcessCopies {
  double wall = 0, cpu = 0;  // cpu: the program's and its printer command's
  long writes = 0, presents = 0, soonPresents = 0;
  std::size_t bytes = 0;
  bool ok = false;
};

// 32767 copies from the printer-ready key to the menu's first key read, in
// this process, to a file printer or to `|cat > FILE`.
InProcessCopies CopiesInProcess(const fs::path& directory, bool throughCommand) {
  const LabelRecord& label = kLabels[0];
  const std::string keys = CopiesKeys(label, kCopies);
  TimedKeys source(keys + " 5\ry");
  const std::size_t readyKey = keys.size();
  CountingDisplay display;
  QuickClock clock;
  PosixFileSystem files(directory.string());
  const fs::path printed = directory / (throughCommand ? "copies-command.prn" : "copies-file.prn");
  fs::remove(printed);
  Lpt1Printer device(throughCommand ? "|cat > '" + printed.string() + "'" : printed.string());
  CountingPrinter printer(&device);
  Host host{display, source, clock, files, printer, false};
  const int status = RunProgram(host);

  InProcessCopies result;
  if (source.asked.size() <= readyKey + 1) return result;
  const TimedKeys::Moment& from = source.given[readyKey];
  const TimedKeys::Moment& to = source.asked[readyKey + 1];
  result.wall = to.wall - from.wall;
  result.cpu = (to.cpu - from.cpu) + (to.children - from.children);
  result.writes = printer.writes;
  result.presents = display.presents;
  result.soonPresents = display.soonPresents;
  std::string expected;
  for (int n = 0; n < kCopies; ++n) expected += OneCopyBytes(label);
  result.bytes = expected.size();
  result.ok = status == 0 && FileText(printed) == expected;
  fs::remove(printed);
  return result;
}

// The least CPU of kRepeats runs of cat copying `bytes` from file to file.
ChildRun CatOf(const std::string& bytes, const fs::path& directory, const std::string& name) {
  const fs::path source = directory / (name + ".prn");
  const fs::path copy = directory / (name + "-cat.prn");
  std::ofstream(source, std::ios::binary) << bytes;
  ChildRun best;
  best.cpu = 1e9;
  bool allOk = true;
  for (int round = 0; round < kRepeats; ++round) {
    const ChildRun run = launcher.Run({"/bin/cat", source.string()}, {}, directory, "/dev/null", copy.string());
    allOk = allOk && run.ok;
    if (run.cpu < best.cpu) best = run;
  }
  best.ok = allOk && FileText(copy) == bytes;
  fs::remove(source);
  fs::remove(copy);
  return best;
}

// ------------------------------------------------------------ field reading

struct ReadFigures {
  double channel = 1e9, scan = 1e9;
  long labels = 0;
  bool ok = false;
};

ReadFigures ReadFieldByField(const fs::path& directory) {
  const fs::path list = directory / "READ.LPI";
  WriteMailingList(list, kReadList);
  ReadFigures figures;
  std::size_t characters = 0;
  std::size_t newlines = 0;
  for (int round = 0; round < kRepeats; ++round) {
    PosixFileSystem files(directory.string());
    FileChannel channel(files);
    double start = WallNow();
    channel.OpenForReading("read", ".lpi");
    long labels = 0;
    characters = 0;
    while (!channel.AtFileEnd()) {
      for (int field = 0; field < 5; ++field) characters += channel.ReadField().size();
      ++labels;
    }
    channel.CloseChannel();
    figures.channel = std::min(figures.channel, WallNow() - start);
    figures.labels = labels;

    start = WallNow();
    const int fd = open(list.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 16);
    newlines = 0;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      for (ssize_t i = 0; i < got; ++i) newlines += buffer[static_cast<std::size_t>(i)] == '\n';
    }
    close(fd);
    figures.scan = std::min(figures.scan, WallNow() - start);
  }
  std::size_t expectedCharacters = 0;
  for (int n = 0; n < kReadList; ++n) {
    for (const LabelLine& line : kLabels[static_cast<std::size_t>(n) % kLabelKinds]) expectedCharacters += line.size();
  }
  figures.ok = figures.labels == kReadList && characters == expectedCharacters &&
               newlines == static_cast<std::size_t>(kReadList) * 5;
  return figures;
}

// ------------------------------------------------------------ hostile imports

struct ImportPeak {
  std::string figure;
  ChildRun run;
  int expectedStatus = 0;
};

// `korvan import - X` of files made to cost memory, each with the peak
// resident memory of the whole process and the status it must give.
std::vector<ImportPeak> ImportPeaks(const std::string& binary, const fs::path& directory) {
  struct Input {
    std::string figure;
    std::string path;  // a file made here, or a device
    int status;
  };
  const fs::path made = directory / "hostile";
  auto file = [&made](const std::string& name, auto write) {
    const fs::path path = made.string() + "-" + name;
    std::ofstream out(path, std::ios::binary);
    write(out);
    return path.string();
  };
  const std::string mega(1 << 20, 'x');
  const std::vector<Input> inputs = {
      {"import, a one-row file (the floor)", file("small", [](std::ofstream& out) { out << "Ann Lee,4 Elm Road\n"; }), 0},
      {"import, 10 million blank lines, then one row", file("blank", [](std::ofstream& out) {
         const std::string lines(1 << 20, '\n');
         for (int i = 0; i < 10; ++i) out << lines;
         out << "Ann Lee,4 Elm Road\n";
       }), 1},
      {"import, one line of 100 MB", file("line", [&mega](std::ofstream& out) {
         for (int i = 0; i < 100; ++i) out << mega;
         out << "\n";
       }), 1},
      {"import, one quoted cell of 100 MB", file("cell", [&mega](std::ofstream& out) {
         out << "Ann,\"";
         for (int i = 0; i < 100; ++i) out << mega;
         out << "\"\n";
       }), 1},
      {"import, a row of 10 million separators", file("commas", [](std::ofstream& out) {
         const std::string commas(1 << 20, ',');
         out << "Ann";
         for (int i = 0; i < 10; ++i) out << commas;
         out << "x\n";
       }), 1},
      {"import, 1 million rows of changed characters", file("changes", [](std::ofstream& out) {
         for (int i = 0; i < 1000000; ++i) out << "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x80\x9C" "x\xE2\x80\x9D,\xE2\x86\x92 " << i << "\n";
       }), 1},
      {"import, a vCard with a photo of 100 MB", file("photo", [&mega](std::ofstream& out) {
         out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nPHOTO;ENCODING=b:";
         for (int i = 0; i < 100; ++i) out << mega;
         out << "\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\nEND:VCARD\r\n";
       }), 0},
      {"import, a vCard of 1 million addresses", file("addresses", [](std::ofstream& out) {
         out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n";
         for (int i = 0; i < 1000000; ++i) out << "ADR;TYPE=home:;;" << i << " Elm Road;Oakdale;OH;44120;\r\n";
         out << "END:VCARD\r\n";
       }), 1},
      // A value of bytes that begin no character, after valid text: held
      // only up to the bound, in whole characters.
      {"import, a vCard value of 64 MiB of bytes 80h-BFh", file("continuations", [](std::ofstream& out) {
         std::string run(1 << 20, '\x80');
         for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<char>(0x80 + i % 64);
         out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\nNOTE:Ann";
         for (int i = 0; i < 64; ++i) out << run;
         out << "\r\nEND:VCARD\r\n";
       }), 0},
      {"import, a vCard FN of 64 MiB of the byte 92h (refused)", file("fn", [](std::ofstream& out) {
         const std::string run(1 << 20, '\x92');
         out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:";
         for (int i = 0; i < 64; ++i) out << run;
         out << "\r\nADR:;;4 Elm Road;Oakdale;OH;44120;\r\nEND:VCARD\r\n";
       }), 2},
      {"import, /dev/zero (refused at once)", "/dev/zero", 2},
  };
  std::vector<ImportPeak> peaks;
  for (const Input& input : inputs) {
    ImportPeak& peak = peaks.emplace_back();
    peak.figure = input.figure;
    peak.expectedStatus = input.status;
    peak.run = launcher.Run({binary, "import", "-", "hostile", "--replace"}, ChildEnvironment(directory, "/dev/null"), directory,
                            input.path, (directory / "import-messages").string());
    if (input.path != "/dev/zero") fs::remove(input.path);
  }
  fs::remove(directory / "HOSTILE.LPI");
  return peaks;
}

// ------------------------------------------------------------ the mailing tools

struct MailingRuns {
  ChildRun plain, tools;
  std::size_t plainLabels = 0, toolLabels = 0;
};

// The labels of a list, by its size: five lines of at least "\"\"\r\n".
std::size_t ListLabels(const fs::path& list) {
  std::ifstream in(list, std::ios::binary);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines / 5;
}

// `korvan import` of a Google Contacts export of 100,000 contacts, every
// third at the address of the one before, in 40 countries' worth of
// postcodes: plain, and with --households --sort postcode, which hold the
// labels to the end.
MailingRuns Mailing(const std::string& binary, const fs::path& directory) {
  constexpr int kContacts = 100000;
  const fs::path file = directory / "contacts.csv";
  {
    std::ofstream out(file, std::ios::binary);
    out << "First Name,Last Name,Phonetic First Name,File As,Labels,Address 1 - Street,Address 1 - City,Address 1 - Region,"
           "Address 1 - Postal Code,Address 1 - Country\r\n";
    const char* countries[] = {"", "Germany", "France", "United Kingdom", "Canada"};
    for (int i = 0; i < kContacts; ++i) {
      const int home = i - (i % 3 == 2 ? 1 : 0);
      out << "Given" << i << ",Surname" << home % 5000 << ",,,* myContacts," << home << " Elm Road,Town" << home % 977 << ",OH,"
          << (home * 7919) % 99999 << "," << countries[home % 5] << "\r\n";
    }
  }
  MailingRuns runs;
  const std::vector<std::string> environment = ChildEnvironment(directory, "/dev/null");
  runs.plain = launcher.Run({binary, "import", file.string(), "plain", "--replace", "--country", "US"}, environment, directory,
                            "/dev/null", (directory / "mailing-messages").string());
  runs.plainLabels = ListLabels(directory / "PLAIN.LPI");
  runs.tools = launcher.Run({binary, "import", file.string(), "mailing", "--replace", "--country", "US", "--households", "--sort",
                             "postcode"},
                            environment, directory, "/dev/null", (directory / "mailing-messages").string());
  runs.toolLabels = ListLabels(directory / "MAILING.LPI");
  fs::remove(file);
  fs::remove(directory / "PLAIN.LPI");
  fs::remove(directory / "MAILING.LPI");
  return runs;
}

// ------------------------------------------------------------------- table

struct Row {
  std::string figure, korvan, reference, target;
  std::optional<bool> met;  // nothing: no target
};

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
std::string Ms(double seconds) { return Format("%.1f ms", seconds * 1000); }
std::string Mb(long kilobytes) { return Format("%.1f MB", static_cast<double>(kilobytes) / 1024); }

void PrintTable(const std::vector<Row>& rows) {
  std::size_t widths[4] = {6, 6, 9, 6};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.figure.size());
    widths[1] = std::max(widths[1], row.korvan.size());
    widths[2] = std::max(widths[2], row.reference.size());
    widths[3] = std::max(widths[3], row.target.size());
  }
  auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                  const std::string& e) {
    std::printf("%-*s | %-*s | %-*s | %-*s | %s\n", static_cast<int>(widths[0]), a.c_str(),
                static_cast<int>(widths[1]), b.c_str(), static_cast<int>(widths[2]), c.c_str(),
                static_cast<int>(widths[3]), d.c_str(), e.c_str());
  };
  line("figure", "korvan", "reference", "target", "met");
  line(std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'),
       std::string(widths[3], '-'), "---");
  for (const Row& row : rows) line(row.figure, row.korvan, row.reference, row.target, row.met ? (*row.met ? "yes" : "NO") : "-");
}

// --------------------------------------------------------------------- run

struct ListRun {
  ChildRun toFile, toCommand, cat;
  ChildRun byPrint;  // korvan print NAME to a file printer, without the screen
  std::size_t printedBytes = 0;  // the printer bytes of the list
  std::optional<long long> instructions;  // of printing it to a file, by callgrind
  bool sameBytes = false;
};

// The instructions of one run of argv, counted by callgrind; nothing when
// valgrind is not there or the run failed.
std::optional<long long> InstructionsOf(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                        const fs::path& directory, const std::string& input) {
  const char* const valgrind = "/usr/bin/valgrind";
  if (access(valgrind, X_OK) != 0) return std::nullopt;
  const fs::path counts = directory / "callgrind.out";
  std::vector<std::string> command = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + counts.string()};
  command.insert(command.end(), argv.begin(), argv.end());
  const ChildRun run = launcher.Run(command, environment, directory, input, "/dev/null");
  std::ifstream in(counts);
  std::optional<long long> instructions;
  for (std::string line; run.ok && std::getline(in, line);) {
    if (line.rfind("summary: ", 0) == 0) instructions = std::stoll(line.substr(9));
  }
  fs::remove(counts);
  return instructions;
}

// The best (least CPU) of kRepeats runs of each contender on a list of
// `labels` labels: the program printing it to a file, the program printing
// it to `|cat > FILE` (when `throughCommand`), and cat copying the printer
// bytes it makes; and the instructions of printing it to a file.
ListRun PrintList(const std::string& binary, const fs::path& directory, const std::string& name, int labels,
                  ListKind kind, bool throughCommand) {
  const fs::path list = directory / (name + ".LPI");
  WriteMailingList(list, labels, kind);
  const fs::path keys = directory / "keys";
  std::ofstream(keys, std::ios::binary) << "3\r" << name << "\r \r5\ry";
  std::string expected;
  for (int n = 0; n < labels; ++n) expected += OneCopyBytes(ListLabel(kind, n));
  const fs::path printed = directory / (name + "-expected.prn");
  std::ofstream(printed, std::ios::binary) << expected;
  const fs::path toFile = directory / "korvan.prn";
  const fs::path byPrint = directory / "print.prn";
  const fs::path toCommand = directory / "command.prn";
  const fs::path fromCat = directory / "cat.prn";
  const std::string nowhere = "/dev/null";
  ListRun best;
  best.toFile.cpu = best.toCommand.cpu = best.cat.cpu = best.byPrint.cpu = 1e9;
  bool allOk = true;
  auto keep = [&](ChildRun& kept, const ChildRun& run) {
    allOk = allOk && run.ok;
    const long peak = std::max(kept.peakKb, run.peakKb);
    if (run.cpu < kept.cpu) kept = run;
    kept.peakKb = peak;  // the largest of the runs
  };
  for (int round = 0; round < kRepeats; ++round) {
    fs::remove(toFile);
    fs::remove(byPrint);
    fs::remove(toCommand);
    keep(best.toFile, launcher.Run({binary}, ChildEnvironment(directory, toFile.string()), directory, keys.string(),
                                   nowhere));
    keep(best.byPrint, launcher.Run({binary, "print", name}, ChildEnvironment(directory, byPrint.string()), directory,
                                    nowhere, nowhere));
    if (throughCommand) {
      keep(best.toCommand, launcher.Run({binary}, ChildEnvironment(directory, "|cat > '" + toCommand.string() + "'"),
                                        directory, keys.string(), nowhere));
    }
    keep(best.cat, launcher.Run({"/bin/cat", printed.string()}, {}, directory, nowhere, fromCat.string()));
  }
  best.printedBytes = expected.size();
  best.sameBytes = allOk && FileText(toFile) == expected && FileText(byPrint) == expected &&
                   (!throughCommand || FileText(toCommand) == expected) && FileText(fromCat) == expected;
  fs::remove(toFile);
  best.instructions = InstructionsOf({binary}, ChildEnvironment(directory, toFile.string()), directory, keys.string());
  best.sameBytes = best.sameBytes && (!best.instructions || FileText(toFile) == expected);
  for (const fs::path& file : {list, printed, toFile, byPrint, toCommand, fromCat}) fs::remove(file);
  return best;
}

// The long list again, printed by the program to pdf:FILE on 5160 sheets
// (30 labels a page) with the KORVAN_LABELS given (the label layout, or
// layout=form), beside the short one.
struct PdfListRun {
  ChildRun big, small;
  std::uintmax_t bigBytes = 0;
  bool ok = false;
};

constexpr int kPdfRepeats = 4;  // runs of each list and setting; the least CPU counts

// The number of pages pdfinfo finds in the file; -1 when it finds none.
long PdfPages(const fs::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  long pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (std::strncmp(line, "Pages:", 6) == 0) pages = std::strtol(line + 6, nullptr, 10);
  }
  pclose(pipe);
  return pages;
}

// Each setting's runs alternate with the others', round by round, so that
// a machine busier in one part of the measure weighs on all alike.
std::vector<PdfListRun> PrintListToPdf(const std::string& binary, const fs::path& directory,
                                       const std::vector<std::string>& settings) {
  std::vector<PdfListRun> results(settings.size());
  for (PdfListRun& result : results) {
    result.big.cpu = result.small.cpu = 1e9;
    result.ok = true;
  }
  const fs::path pdf = directory / "labels.pdf";
  const fs::path keys = directory / "pdf-keys";
  for (const int count : {kLongList, kShortList}) {
    const std::string name = count == kLongList ? "PDFBIG" : "PDFSMALL";
    const fs::path list = directory / (name + ".LPI");
    WriteMailingList(list, count);
    std::ofstream(keys, std::ios::binary) << "3\r" << name << "\r \r5\ry";
    for (int round = 0; round < kPdfRepeats; ++round) {
      for (std::size_t n = 0; n < settings.size(); ++n) {
        PdfListRun& result = results[n];
        std::vector<std::string> environment = ChildEnvironment(directory, "pdf:" + pdf.string());
        environment.push_back("KORVAN_LABELS=" + settings[n]);
        ChildRun& kept = count == kLongList ? result.big : result.small;
        fs::remove(pdf);
        const ChildRun run = launcher.Run({binary}, environment, directory, keys.string(), "/dev/null");
        const long peak = std::max(kept.peakKb, run.peakKb);
        // Status 0: no line was cut, so none was told.
        result.ok = result.ok && run.ok && PdfPages(pdf) == (count + 29) / 30;
        if (run.cpu < kept.cpu) kept = run;
        kept.peakKb = peak;  // the largest of the runs
        if (count == kLongList) result.bigBytes = fs::file_size(pdf);
      }
    }
    fs::remove(list);
  }
  for (const fs::path& file : {pdf, keys}) fs::remove(file);
  return results;
}

struct PtyFigures {
  bool ok = false;
  double copiesWall = 0, copiesCpu = 0;
  std::size_t copiesBytes = 0, echoBytes = 0, redrawBytes = 0, menuBytes = 0;
};

// One session: the menu, a typed digit, a full redraw, 32767 copies, exit.
PtyFigures TerminalSession(const std::string& binary, const fs::path& directory) {
  PtyFigures figures;
  const fs::path printed = directory / "copies-pty.prn";
  PtyRun run(binary, directory, ChildEnvironment(directory, printed.string()));
  if (!run.Started() || !run.WaitFor("labels.", 0) || !run.WaitForRawMode()) return figures;
  run.Settle();  // the rest of the title, well inside its pause
  const std::size_t beforeMenu = run.Output().size();
  if (!run.WaitFor("Enter Selection", beforeMenu, 10)) return figures;
  run.Settle();
  figures.menuBytes = run.Output().size() - beforeMenu;

  std::size_t mark = run.Output().size();
  run.Send("1");
  run.Settle();
  figures.echoBytes = run.Output().size() - mark;

  mark = run.Output().size();
  run.Signal(SIGWINCH);
  run.Settle();
  figures.redrawBytes = run.Output().size() - mark;

  const std::string keys = CopiesKeys(kLabels[0], kCopies);
  run.Send(keys.substr(1));  // the "1" is typed already
  if (!run.WaitFor("ready. ", mark, 10)) return figures;
  run.Settle();
  mark = run.Output().size();
  const double cpuBefore = run.CpuSoFar();
  const double sent = WallNow();
  run.Send(" ");
  const std::optional<double> menu = run.WaitFor("Enter Selection", mark, 30);
  if (!menu) return figures;
  const double cpuAfter = run.CpuSoFar();
  figures.copiesWall = *menu - sent;
  figures.copiesCpu = cpuAfter - cpuBefore;
  run.Settle();
  figures.copiesBytes = run.Output().size() - mark;

  run.Send("5\ry");
  std::string expected;
  for (int n = 0; n < kCopies; ++n) expected += OneCopyBytes(kLabels[0]);
  figures.ok = run.Finish() && FileText(printed) == expected;
  fs::remove(printed);
  return figures;
}

// Seconds from fork and exec to the title's last line in the terminal, the
// median of kStartRuns starts (each then ended by SIGTERM).
std::optional<double> TimeToTitle(const std::string& binary, const fs::path& directory, double& worst) {
  std::vector<double> times;
  for (int n = 0; n < kStartRuns; ++n) {
    PtyRun run(binary, directory, ChildEnvironment(directory, (directory / "unused.prn").string()));
    const std::optional<double> seen = run.WaitFor("labels.", 0, 10);
    if (!seen) return std::nullopt;
    times.push_back(*seen - run.StartedAt());
    run.Signal(SIGTERM);
    run.Finish();
  }
  std::sort(times.begin(), times.end());
  worst = times.back();
  return times[times.size() / 2];
}

int Run(const std::string& binary) {
  std::string pattern = (fs::temp_directory_path() / "korvan-figures-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path directory = pattern;
  bool ok = true;
  std::vector<Row> rows;
  auto met = [](bool b) { return std::optional<bool>(b); };
  auto seconds = [](double s) { return Format("%.3f s", s); };

  std::fprintf(stderr, "printing mailing lists (%d runs each, about %d s)...\n", kRepeats, kRepeats * 4 * 6 + 30);
  const ListRun big = PrintList(binary, directory, "BIG", kLongList, ListKind::kOrdinary, true);
  const ListRun small = PrintList(binary, directory, "SMALL", kShortList, ListKind::kOrdinary, true);
  const ListRun bigWords = PrintList(binary, directory, "WORDS", kLongList, ListKind::kShortWords, false);
  const ListRun smallWords = PrintList(binary, directory, "FEWWORDS", kShortList, ListKind::kShortWords, false);
  ok = ok && big.sameBytes && small.sameBytes && bigWords.sameBytes && smallWords.sameBytes;
  // What the long list costs over the short one: the start of each process
  // and the title's picture count for neither.
  const double toFile = big.toFile.cpu - small.toFile.cpu;
  const double toCommand = big.toCommand.cpu - small.toCommand.cpu;
  const double cat = big.cat.cpu - small.cat.cpu;
  constexpr double kListTarget = 2.5;  // times cat
  const auto listRows = [&](const std::string& list, const ListRun& longer, const ListRun& shorter) {
    const double cpu = longer.toFile.cpu - shorter.toFile.cpu;
    const double catCpu = longer.cat.cpu - shorter.cat.cpu;
    const std::string bytes = Format(" (%.1f MB)", static_cast<double>(longer.printedBytes) / 1e6);
    rows.push_back({list + " to a file printer: CPU over 1,000", Ms(cpu), "cat of the same bytes" + bytes + " " + Ms(catCpu),
                    Format("<= 2.5 x cat (%.1f ms)", kListTarget * catCpu * 1000), met(cpu <= kListTarget * catCpu)});
    rows.push_back({list + " to a file printer: ratio to cat", Format("%.2f x", cpu / catCpu), "1.00 x", "<= 2.50 x",
                    met(cpu <= kListTarget * catCpu)});
    const double printCpu = longer.byPrint.cpu - shorter.byPrint.cpu;
    rows.push_back({list + " by korvan print: CPU over 1,000", Ms(printCpu), "cat " + Ms(catCpu) + "; the menu " + Ms(cpu),
                    Format("<= 2.5 x cat (%.2f x)", printCpu / catCpu), met(printCpu <= kListTarget * catCpu)});
    const long printGrowth = longer.byPrint.peakKb - shorter.byPrint.peakKb;
    rows.push_back({list + " by korvan print: peak memory", Mb(longer.byPrint.peakKb),
                    "1,000 labels " + Mb(shorter.byPrint.peakKb) + "; the menu " + Mb(longer.toFile.peakKb),
                    "within 1 MB of 1,000", met(std::labs(printGrowth) <= 1024)});
    rows.push_back({list + ": peak memory", Mb(longer.toFile.peakKb), "cat " + Mb(longer.cat.peakKb), "-", std::nullopt});
    const long growth = longer.toFile.peakKb - shorter.toFile.peakKb;
    rows.push_back({list + ": peak memory of 1,000 labels", Mb(shorter.toFile.peakKb),
                    "300,000 labels " + Mb(longer.toFile.peakKb) + Format(" (%+.2f MB)", static_cast<double>(growth) / 1024),
                    "within 1 MB of 300,000", met(std::labs(growth) <= 1024)});
    if (longer.instructions && shorter.instructions) {
      const double over = static_cast<double>(*longer.instructions - *shorter.instructions);
      rows.push_back({list + ": instructions over 1,000", Format("%.1f M", over / 1e6),
                      Format("%.2f a printer byte", over / static_cast<double>(longer.printedBytes - shorter.printedBytes)) +
                          Format("; 1,000 labels %.1f M", static_cast<double>(*shorter.instructions) / 1e6),
                      "-", std::nullopt});
    } else {
      rows.push_back({list + ": instructions over 1,000", "not counted", "valgrind not found at /usr/bin/valgrind", "-",
                      std::nullopt});
    }
  };
  listRows("300,000 labels", big, small);
  rows.push_back({"300,000 labels to |cat > FILE: CPU over 1,000", Ms(toCommand), "cat " + Ms(cat),
                  Format("(%.2f x cat)", toCommand / cat), std::nullopt});
  rows.push_back({"1,000 labels to a file printer: CPU", Ms(small.toFile.cpu), "cat " + Ms(small.cat.cpu), "-",
                  std::nullopt});
  listRows("300,000 short-word labels", bigWords, smallWords);

  std::fprintf(stderr, "printing the lists to pdf:FILE on 5160 sheets, label layout and form (%d runs each, about %d s)...\n",
               kPdfRepeats, 2 * kPdfRepeats * 13);
  const std::vector<PdfListRun> pdfRuns = PrintListToPdf(binary, directory, {"5160", "5160,layout=form"});
  const PdfListRun& pdf = pdfRuns[0];
  const PdfListRun& form = pdfRuns[1];
  ok = ok && pdf.ok && form.ok;
  const double pdfCpu = pdf.big.cpu - pdf.small.cpu;
  const double formCpu = form.big.cpu - form.small.cpu;
  const double pdfWall = pdf.big.wall - pdf.small.wall;
  // The typeset layout may take twice the CPU of the one it replaced, which
  // took 0.72 of the form's.
  rows.push_back({"300,000 labels to pdf:FILE, 5160: CPU over 1,000", seconds(pdfCpu),
                  "layout=form " + seconds(formCpu) + "; file printer " + seconds(toFile),
                  Format("<= 1.44 x form (%.2f x)", pdfCpu / formCpu), met(pdfCpu <= 1.44 * formCpu)});
  rows.push_back({"300,000 labels to pdf:FILE, 5160: wall over 1,000", seconds(pdfWall),
                  "layout=form " + seconds(form.big.wall - form.small.wall) + "; file printer " +
                      seconds(big.toFile.wall - small.toFile.wall),
                  "-", std::nullopt});
  rows.push_back({"300,000 labels to pdf:FILE, 5160: PDF size",
                  Format("%.1f MB", static_cast<double>(pdf.bigBytes) / 1e6) + " (10,000 pages)",
                  Format("layout=form %.1f MB", static_cast<double>(form.bigBytes) / 1e6) +
                      Format("; printer bytes %.1f MB", static_cast<double>(big.printedBytes) / 1e6),
                  "-", std::nullopt});
  const long pdfGrowth = pdf.big.peakKb - pdf.small.peakKb;
  rows.push_back({"pdf:FILE, 5160: peak memory, 300,000 labels", Mb(pdf.big.peakKb),
                  "1,000 labels " + Mb(pdf.small.peakKb) + "; layout=form " + Mb(form.big.peakKb) + "; file printer " +
                      Mb(big.toFile.peakKb),
                  "<= 40 MB, within 1 MB of 1,000",
                  met(std::labs(pdfGrowth) <= 1024 && pdf.big.peakKb <= 40 * 1024)});

  std::fprintf(stderr, "32767 copies in process...\n");
  const InProcessCopies copies = CopiesInProcess(directory, false);
  const InProcessCopies copiesCommand = CopiesInProcess(directory, true);
  std::string copyBytes;
  for (int n = 0; n < kCopies; ++n) copyBytes += OneCopyBytes(kLabels[0]);
  const ChildRun catCopies = CatOf(copyBytes, directory, "copies");
  const ChildRun catNothing = CatOf("", directory, "nothing");
  ok = ok && copies.ok && copiesCommand.ok && catCopies.ok && catNothing.ok;
  // cat as a whole, and what of it is its start (cat of no bytes): the
  // copies are measured from a key to the menu, with no start of their own.
  const double catOfCopies = catCopies.cpu;
  rows.push_back({"32767 copies to a file printer: CPU, key to menu", Ms(copies.cpu),
                  "cat of their bytes " + Ms(catOfCopies) + " (of it start " + Ms(catNothing.cpu) + ")",
                  "<= 3 x cat (" + Ms(3 * catOfCopies) + ")", met(copies.cpu <= 3 * catOfCopies)});
  rows.push_back({"32767 copies to |cat > FILE: CPU with cat", Ms(copiesCommand.cpu), "cat " + Ms(catOfCopies),
                  Format("(%.2f x cat)", copiesCommand.cpu / catOfCopies), std::nullopt});
  rows.push_back({"32767 copies in process: wall", Ms(copies.wall), "|cat > FILE " + Ms(copiesCommand.wall), "< 200 ms",
                  met(copies.wall < 0.2)});
  const long writesNeeded = static_cast<long>((copies.bytes + kPrinterWriteSize - 1) / kPrinterWriteSize);
  rows.push_back({"32767 copies: write calls to the printer", std::to_string(copies.writes),
                  Format("%.1f MB", static_cast<double>(copies.bytes) / 1e6) + " in 64 KiB: " + std::to_string(writesNeeded),
                  "<= 1 a 64 KiB", met(copies.writes <= writesNeeded)});
  rows.push_back({"32767 copies: pictures asked (now / soon)",
                  std::to_string(copies.presents) + " / " + std::to_string(copies.soonPresents), "-", "-",
                  std::nullopt});

  std::fprintf(stderr, "terminal session...\n");
  const PtyFigures pty = TerminalSession(binary, directory);
  ok = ok && pty.ok;
  rows.push_back({"32767 copies in a pty: wall (key to menu)", Ms(pty.copiesWall), "-", "< 200 ms",
                  met(pty.ok && pty.copiesWall < 0.2)});
  rows.push_back({"32767 copies in a pty: CPU", Ms(pty.copiesCpu), "-", "< 200 ms", met(pty.ok && pty.copiesCpu < 0.2)});
  rows.push_back({"32767 copies: bytes to the terminal (with menu)", Format("%.1f KB", static_cast<double>(pty.copiesBytes) / 1024),
                  "menu over the title " + std::to_string(pty.menuBytes) + " B", "< 200 KB",
                  met(pty.ok && pty.copiesBytes < 200 * 1024)});
  rows.push_back({"one typed character: bytes to the terminal", std::to_string(pty.echoBytes) + " B", "-", "<= 24 B",
                  met(pty.ok && pty.echoBytes <= 24)});
  rows.push_back({"main menu, full redraw (SIGWINCH): bytes", std::to_string(pty.redrawBytes) + " B",
                  "menu over the title " + std::to_string(pty.menuBytes) + " B", "-", std::nullopt});

  std::fprintf(stderr, "start to title...\n");
  double worst = 0;
  const std::optional<double> title = TimeToTitle(binary, directory, worst);
  ok = ok && title.has_value();
  rows.push_back({"start to title screen in a pty (median of 5)", title ? Ms(*title) : "failed",
                  "slowest " + Ms(worst), "< 50 ms", met(title && *title < 0.05)});

  std::fprintf(stderr, "reading field by field...\n");
  const ReadFigures read = ReadFieldByField(directory);
  ok = ok && read.ok;
  rows.push_back({"100,000 labels read field by field", Ms(read.channel), "byte scan " + Ms(read.scan),
                  "-", std::nullopt});
  rows.push_back({"100,000 labels read: ratio to the byte scan", Format("%.1f x", read.channel / read.scan), "1.0 x",
                  "-", std::nullopt});

  std::fprintf(stderr, "importing hostile files...\n");
  const std::vector<ImportPeak> peaks = ImportPeaks(binary, directory);
  for (const ImportPeak& peak : peaks) {
    const bool statusRight = peak.run.exitStatus == peak.expectedStatus;
    ok = ok && statusRight;
    rows.push_back({peak.figure + ": peak memory", Mb(peak.run.peakKb),
                    Format("%.2f s", peak.run.wall) + ", status " + std::to_string(peak.run.exitStatus), "< 16 MB",
                    met(statusRight && peak.run.peakKb < 16 * 1024)});
  }

  std::fprintf(stderr, "importing 100,000 contacts for a mailing...\n");
  const MailingRuns mailing = Mailing(binary, directory);
  // A third of the contacts share the address of the one before them.
  ok = ok && mailing.plain.ok && mailing.tools.ok && mailing.plainLabels == 100000 && mailing.toolLabels == 66667;
  rows.push_back({"import, 100,000 contacts, --households --sort postcode: CPU", Format("%.2f s", mailing.tools.cpu),
                  "plain import " + Format("%.2f s", mailing.plain.cpu), "-", std::nullopt});
  rows.push_back({"import, 100,000 contacts, --households --sort postcode: peak memory", Mb(mailing.tools.peakKb),
                  "plain import " + Mb(mailing.plain.peakKb), "< 64 MB", met(mailing.tools.peakKb < 64 * 1024)});

  PrintTable(rows);
  const bool allMet = std::none_of(rows.begin(), rows.end(), [](const Row& row) { return row.met == false; });
  std::printf("outputs checked (printer bytes, labels read, exit status): %s\n", ok ? "all as expected" : "SOME WRONG");
  std::printf("targets: %s\n", allMet ? "all met" : "SOME NOT MET");
  fs::remove_all(directory);
  return ok && allMet ? 0 : 1;
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvan_figures PATH-TO-KORVAN\n");
    return 2;
  }
  korvan::launcher.Start();
  return korvan::Run(std::filesystem::absolute(argv[1]).string());
}
