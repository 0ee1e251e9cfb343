#include "host/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/process/signal_dispositions.h"
#include "host/process/told_failure.h"
#include "host/process/write_all.h"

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

// The program's handlers, with the actions they replaced, so that the end
// puts back exactly what was found (a sanitizer's own crash handlers among
// them).
SignalDispositions dispositions;
// Between InstallSignalHandlers and RestoreSignalHandlers.
bool installed = false;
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
  if (sigaction(signal, &previous, nullptr) != 0) {
    // Raised again, the signal would come back here for ever.
    constexpr char kTold[] = "korvan: the program crashed, and its default action could not be put back\n";
    WriteAll(STDERR_FILENO, kTold, sizeof kTold - 1);
    _exit(128 + signal);
  }
  raise(signal);
}

bool TakeFlag(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

// No SA_RESTART: a blocked read or wait returns with EINTR.
void Handle(int signal, void (*handler)(int)) { dispositions.Set(signal, handler); }

// A pipe whose ends neither block nor reach a command; -1 in both, told,
// when none can be made (no descriptor left): the waits then look again
// every SignalPollLimitMs.
void MakeWakePipe(int (&ends)[2], const char* what) {
  if (ends[0] >= 0) return;
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    TellFailure(std::string("the pipe that wakes a wait ") + what + " could not be made", errno);
    ends[0] = ends[1] = -1;
  }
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
  MakeWakePipe(wakePipe, "at a signal");
  MakeWakePipe(terminationPipe, "at a request to end");
  for (int signal : kCrashSignals) {
    // Installed a second time, the action found is this program's own:
    // the one before it stays the one to take.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) current.sa_handler = SIG_DFL;
    if (current.sa_handler != OnCrash) crashPrevious[signal] = current;
    Handle(signal, OnCrash);
  }
  for (const int signal : EndingSignals()) Handle(signal, OnTerminate);
  Handle(SIGINT, interrupt == Interrupt::kIsABreak ? OnInterrupt : OnTerminate);
  if (interrupt == Interrupt::kIsABreak) {
    // The terminal is the program's: a stop gives it back first, a
    // continue and a new size redraw it. A command without the screen keeps
    // the actions it was started with: the terminal's stop key stops it at
    // once, wherever it is, and it goes on where it stood when continued.
    Handle(SIGWINCH, OnResize);
    Handle(SIGTSTP, OnStop);
    Handle(SIGCONT, OnContinue);
  }
  dispositions.Set(SIGPIPE, SIG_IGN);
  dispositions.Set(SIGXFSZ, SIG_IGN);
  installed = true;
}

void RestoreSignalHandlers() {
  DisarmCrashRestore();
  if (terminationSignal != 0) {
    // The program is ending on a request: a second one that comes after the
    // actions are put back would end it by its default action, under its
    // own status. Blocked to the end, it stays pending and is lost at exit.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : EndingSignals()) sigaddset(&ending, signal);
    sigaddset(&ending, SIGINT);
    if (sigprocmask(SIG_BLOCK, &ending, nullptr) != 0)
      TellFailure("the signals that end the program could not be held back at its end", errno);
  }
  dispositions.Restore();
  installed = false;
}

int SignalPollLimitMs() {
  constexpr int kWithoutWakeMs = 50;
  return installed && (wakePipe[0] < 0 || terminationPipe[0] < 0) ? kWithoutWakeMs : -1;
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
  // on once SIGCONT has let it run again. A default that cannot be set
  // leaves the program running: it is not stopped, and said so.
  if (!dispositions.Set(SIGTSTP, SIG_DFL)) return;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ChangeSignalMask(SIG_UNBLOCK, stop);
  raise(SIGTSTP);
  dispositions.Set(SIGTSTP, OnStop);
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
