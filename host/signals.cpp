#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "host/write_all.h"

namespace korvan {
namespace {

int wakePipe[2] = {-1, -1};
std::function<void()> signalService;
int terminationPipe[2] = {-1, -1};
volatile sig_atomic_t terminationSignal = 0;
std::atomic<int> breakRequests{0};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;

// The signals whose default action is to dump core, as a crash sends them.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Every disposition changed, with the one it replaced, so that the end puts
// back exactly what was found (a sanitizer's own crash handlers among them).
struct Saved {
  int signal;
  struct sigaction previous;
};
std::vector<Saved> saved;
// The crash signals' previous actions, for the handler to take after the
// terminal is back; indexed by signal number, filled before any handler is on.
struct sigaction crashPrevious[NSIG];

// What the crash handler writes and sets, prepared by ArmCrashRestore.
// Invariant: while crashArmed is 1 the fields below are complete.
volatile sig_atomic_t crashArmed = 0;
char crashReset[1024];
std::size_t crashResetLength = 0;
int crashOutFd = -1;
int crashModesFd = -1;
struct termios crashModes {};

void WakeThrough(int fd) {
  if (fd >= 0) {
    const int saveErrno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
    errno = saveErrno;
  }
}

void Wake() { WakeThrough(wakePipe[1]); }

void OnTerminate(int signal) {
  // The first request names the end; a second one changes nothing.
  if (terminationSignal == 0) terminationSignal = signal;
  WakeThrough(terminationPipe[1]);
  Wake();
}

void OnInterrupt(int) {
  breakRequests.fetch_add(1);
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

void OnStop(int) {
  stopRequested = 1;
  Wake();
}

void OnContinue(int) {
  continued = 1;
  Wake();
}

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
void OnCrash(int signal) {
  if (crashArmed != 0) {
    crashArmed = 0;  // once, should restoring crash in turn
    if (crashOutFd >= 0) WriteAll(crashOutFd, crashReset, crashResetLength);
    if (crashModesFd >= 0) tcsetattr(crashModesFd, TCSANOW, &crashModes);
  }
  // The action the signal had before: the default one (a core dump) unless
  // a sanitizer put its report there. A fault raised by an instruction comes
  // again when the handler returns; one sent from outside is sent again here
  // and, blocked while the handler runs, arrives as it returns.
  struct sigaction previous = crashPrevious[signal];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(signal, &previous, nullptr);
  raise(signal);
}

bool TakeFlag(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

void Set(int signal, const struct sigaction& action) {
  struct sigaction previous {};
  if (sigaction(signal, &action, &previous) != 0) return;
  if (std::none_of(saved.begin(), saved.end(), [signal](const Saved& s) { return s.signal == signal; })) {
    saved.push_back({signal, previous});
  }
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  Set(signal, action);
}

void Ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  Set(signal, action);
}

}  // namespace

const std::vector<int>& EndingSignals() {
  // SIGRTMIN and SIGRTMAX are the C library's, known only at run time.
  static const std::vector<int> signals = [] {
    std::vector<int> all = {SIGHUP,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
    return all;
  }();
  return signals;
}

void InstallSignalHandlers(Interrupt interrupt) {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  if (terminationPipe[0] < 0) {
    [[maybe_unused]] const int made = pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK);
  }
  for (int signal : kCrashSignals) {
    // Installed a second time, the action found is this program's own:
    // the one before it stays the one to take.
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != OnCrash) crashPrevious[signal] = current;
    Handle(signal, OnCrash);
  }
  for (const int signal : EndingSignals()) Handle(signal, OnTerminate);
  Handle(SIGINT, interrupt == Interrupt::kIsABreak ? OnInterrupt : OnTerminate);
  Handle(SIGWINCH, OnResize);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
}

void RestoreSignalHandlers() {
  DisarmCrashRestore();
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) sigaction(it->signal, &it->previous, nullptr);
  saved.clear();
}

int SignalWakeDescriptor() { return wakePipe[0]; }

void DrainSignalWake() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TerminationSignal() { return terminationSignal; }

int TerminationWakeDescriptor() { return terminationPipe[0]; }

bool TakeBreakRequest() {
  int n = breakRequests.load();
  while (n > 0) {
    if (breakRequests.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

void SetSignalService(std::function<void()> service) { signalService = std::move(service); }

void ServeSignals() {
  DrainSignalWake();
  if (signalService) signalService();
}

bool TakeResize() { return TakeFlag(resized); }
bool TakeStopRequest() { return TakeFlag(stopRequested); }
bool TakeContinued() { return TakeFlag(continued); }

void StopNow() {
  // The default action of SIGTSTP stops the process; the handler goes back
  // on once SIGCONT has let it run again.
  signal(SIGTSTP, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

void ArmCrashRestore(int outFd, std::string_view reset, int modesFd, const struct termios& modes) {
  crashArmed = 0;
  crashResetLength = std::min(reset.size(), sizeof crashReset);
  std::copy_n(reset.data(), crashResetLength, crashReset);
  crashOutFd = outFd;
  crashModesFd = modesFd;
  crashModes = modes;
  crashArmed = 1;
}

void DisarmCrashRestore() { crashArmed = 0; }

}  // namespace korvan
