// A long run of the whole program against a fake console and a real
// temporary directory: round trips through the menu, then errors through
// each route, then runs that end with the report. Prints the resident memory
// and the open descriptors along the way: neither may grow with the number
// of visits to the menu or of errors handled.
//
//   korvan_soak [round trips] [errors a route]     (10000 and 1000 by default)

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/screen_loop.h"
#include "bench/counting_printer.h"
#include "console/host_interfaces.h"
#include "console/text_screen.h"
#include "host/files/posix_file_system.h"

namespace {

namespace fs = std::filesystem;
using korvan::KeyEvent;

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the iterator's own
}

// Keeps only the screen last shown, to see where each step ended.
class LastScreen : public korvan::Display {
 public:
  void Present(const korvan::TextScreen& screen) override { shown = screen; }
  void PresentSoon(const korvan::TextScreen& screen) override { shown = screen; }
  void PresentHeld(const korvan::TextScreen& screen) override { shown = screen; }
  void Bell() override { ++bells; }
  bool MenuShown() const {
    std::string text;
    for (int c = 33; c <= 47; ++c) text += static_cast<char>(shown.CellAt(5, c).code);
    return text == "1. Make one Lab";
  }
  bool RowStarts(const std::string& text) const {
    for (int row = 1; row <= korvan::kRows; ++row) {
      std::string cells;
      for (int c = 1; c <= static_cast<int>(text.size()); ++c) cells += static_cast<char>(shown.CellAt(row, c).code);
      if (cells == text) return true;
    }
    return false;
  }
  korvan::TextScreen shown;
  long bells = 0;
};

// Keys made a step at a time: when the keys of one step have been taken, the
// next read asks `nextStep` for more; none left ends the input.
class SteppedKeys : public korvan::KeySource {
 public:
  explicit SteppedKeys(std::function<std::string()> nextStep) : nextStep_(std::move(nextStep)) {}
  KeyEvent NextKey() override {
    if (at_ == pending_.size()) {
      pending_ = nextStep_();
      at_ = 0;
      if (pending_.empty()) return KeyEvent{KeyEvent::Kind::kEndOfInput, {}};
    }
    return KeyEvent{KeyEvent::Kind::kKey, korvan::Key::Character(static_cast<std::uint8_t>(pending_[at_++]))};
  }
  bool KeyWaiting() override { return at_ < pending_.size(); }
  void DiscardTypeAhead() override { at_ = pending_.size(); }

 private:
  std::function<std::string()> nextStep_;
  std::string pending_;
  std::size_t at_ = 0;
};

// Time passes only when the program sleeps.
class StepClock : public korvan::Clock {
 public:
  korvan::TimeOfDay Now() override {
    const long long h = hundredths_ % (24LL * 3600 * 100);
    return {static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60), static_cast<int>(h / 100 % 60),
            static_cast<int>(h % 100)};
  }
  korvan::Date Today() override { return {2026, 12, 22}; }
  void Sleep(int milliseconds) override { hundredths_ += (milliseconds + 9) / 10; }

 private:
  long long hundredths_ = 12LL * 3600 * 100;
};

struct Figures {
  long residentKb;
  int descriptors;
};

Figures Measure() { return {ResidentKilobytes(), OpenDescriptors()}; }

void Report(const char* when, const Figures& figures) {
  std::printf("  %-44s VmRSS %6ld kB   descriptors %3d\n", when, figures.residentKb, figures.descriptors);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long roundTrips = argc > 1 ? std::atol(argv[1]) : 10000;
  const long errorsPerRoute = argc > 2 ? std::atol(argv[2]) : 1000;

  std::string pattern = (fs::temp_directory_path() / "korvan-soak-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  std::ofstream(dir / "ROUTE.LP1", std::ios::binary) << "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
  std::ofstream(dir / "ROUTE.LPI", std::ios::binary) << "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
  fs::create_directory(dir / "DIR.LPI");
  // A full disk for real: no file may grow past 4 bytes from here on, so the
  // first line of the list "full" does not fit. The program ignores SIGXFSZ,
  // and so does this run of it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit sizeLimit{};
  getrlimit(RLIMIT_FSIZE, &sizeLimit);
  sizeLimit.rlim_cur = 4;
  if (setrlimit(RLIMIT_FSIZE, &sizeLimit) != 0) return 1;

  korvan::PosixFileSystem files(dir.string());
  LastScreen display;
  StepClock clock;
  korvan::CountingPrinter printer;

  // Every step starts and ends at the menu; a step that did not is counted.
  long steps = 0;
  long strayEnds = 0;
  long errors = 0;
  Figures start{};
  Figures afterMenu{};
  Figures afterBackToMenu{};
  Figures afterNotice{};
  auto phaseStart = std::chrono::steady_clock::now();
  double menuSeconds = 0, backSeconds = 0, noticeSeconds = 0;

  // The menu's round trips, then the errors of the route back to the menu,
  // then those of the notice, each kind in turn.
  const char* const kRoundTrips[] = {"0\r", "9\r", "5\rn", "-1\r"};
  const char* const kBackToMenuErrors[] = {"4\rnosuch\r",        // 53 on opening
                                           "2\rfull\rline\r",    // 61 with the slot open
                                           "2\rdir\r",           // 75
                                           "4\rabcdefghi\r",     // 64
                                           "1\ra\r\r\r\r\rYN1\r "};  // 27 from the printer
  const char* const kNoticeErrors[] = {"3\rnosuch\r",    // 53, the notice
                                       "2\rfull\rline\r",  // 61
                                       "3\rdir\r",       // 75
                                       "3\rroute\r "};   // 27 while the list prints
  // Each kind of step once, under each route, before the first figures.
  const char* const kWarmUp[] = {"0\r", "5\rn", "4\rnosuch\r", "2\rfull\rline\r", "2\rdir\r", "4\rabcdefghi\r",
                                 "1\ra\r\r\r\r\rYN1\r ", "1\ra\r\r\r\r\rYN1\r ", "3\rnosuch\r", "2\rfull\rline\r",
                                 "3\rdir\r", "3\rroute\r ", "3\rroute\r "};
  long n = -1;  // steps of the current phase taken so far
  int phase = 0;
  auto nextStep = [&]() -> std::string {
    if (steps > 0 && !display.MenuShown()) ++strayEnds;
    ++steps;
    ++n;
    printer.paperOut = false;
    switch (phase) {
      case 0:  // warm up: every path once, so the heap has its working size
        if (n < static_cast<long>(std::size(kWarmUp))) {
          const std::string step = kWarmUp[n];
          printer.paperOut = step == "1\ra\r\r\r\r\rYN1\r " || step == "3\rroute\r ";
          return step;
        }
        start = Measure();
        phase = 1, n = 0;
        phaseStart = std::chrono::steady_clock::now();
        [[fallthrough]];
      case 1:
        if (n < roundTrips) return kRoundTrips[n % 4];
        menuSeconds = Seconds(phaseStart);
        afterMenu = Measure();
        phase = 2, n = 0;
        phaseStart = std::chrono::steady_clock::now();
        return "4\rnosuch\r";  // installs the route back to the menu
      case 2:
        if (n <= errorsPerRoute) {
          const char* keys = kBackToMenuErrors[(n - 1) % 5];
          printer.paperOut = std::string(keys).rfind("1\r", 0) == 0;
          ++errors;
          return keys;
        }
        backSeconds = Seconds(phaseStart);
        afterBackToMenu = Measure();
        phase = 3, n = 0;
        phaseStart = std::chrono::steady_clock::now();
        return "3\rnosuch\r";  // installs the notice
      case 3:
        if (n <= errorsPerRoute) {
          const char* keys = kNoticeErrors[(n - 1) % 4];
          printer.paperOut = std::string(keys) == "3\rroute\r ";
          ++errors;
          return keys;
        }
        noticeSeconds = Seconds(phaseStart);
        afterNotice = Measure();
        phase = 4;
        return "5\ry";
      default: return "";
    }
  };
  SteppedKeys keys(nextStep);
  korvan::Host host{display, keys, clock, files, printer, true};
  const int status = korvan::RunProgram(host);
  const Figures afterRun = Measure();

  // Runs that end with the report: no route, a full disk with the slot open.
  const Figures beforeReports = Measure();
  long reports = 0;
  auto reportStart = std::chrono::steady_clock::now();
  for (long r = 0; r < errorsPerRoute; ++r) {
    bool given = false;
    SteppedKeys once([&]() -> std::string {
      if (given) return "";
      given = true;
      return "2\rfull\rline\r";
    });
    korvan::Host reportHost{display, once, clock, files, printer, true};
    if (korvan::RunProgram(reportHost) == korvan::kExitFailed &&
        display.RowStarts("Disk full in line No line number"))
      ++reports;
  }
  const double reportSeconds = Seconds(reportStart);
  const Figures afterReports = Measure();

  std::printf("korvan soak: %ld menu round trips, %ld errors a route, %ld runs ending with the report\n", roundTrips,
              errorsPerRoute, errorsPerRoute);
  Report("start (after warming up)", start);
  Report("after the menu's round trips", afterMenu);
  Report("after the errors back to the menu", afterBackToMenu);
  Report("after the errors with the notice", afterNotice);
  Report("after the program's end", afterRun);
  Report("before the runs ending with the report", beforeReports);
  Report("after them", afterReports);
  std::printf("  round trips %.3f s (%.1f us each); errors back to the menu %.3f s; with the notice %.3f s;"
              " report runs %.3f s\n",
              menuSeconds, roundTrips > 0 ? menuSeconds / static_cast<double>(roundTrips) * 1e6 : 0.0, backSeconds,
              noticeSeconds, reportSeconds);
  std::printf("  steps %ld, errors %ld, steps not ending at the menu %ld, reports %ld of %ld, exit status %d,"
              " printer bytes %lld\n",
              steps, errors, strayEnds, reports, errorsPerRoute, status, printer.bytes);
  const long growth = afterNotice.residentKb - start.residentKb;
  const bool steady = afterNotice.descriptors == start.descriptors && afterReports.descriptors == beforeReports.descriptors &&
                      strayEnds == 0 && reports == errorsPerRoute && status == 0;
  std::printf("  resident growth over the run %+ld kB, over the report runs %+ld kB: %s\n", growth,
              afterReports.residentKb - beforeReports.residentKb, steady ? "descriptors steady" : "NOT STEADY");

  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return steady ? 0 : 1;
}
