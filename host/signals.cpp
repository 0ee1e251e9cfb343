#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace korvan {
namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t terminationSignal = 0;
std::atomic<int> breakRequests{0};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;

void Wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
  }
}

void OnTerminate(int signal) {
  terminationSignal = signal;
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

bool TakeFlag(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  Handle(SIGTERM, OnTerminate);
  Handle(SIGHUP, OnTerminate);
  Handle(SIGINT, OnInterrupt);
  Handle(SIGWINCH, OnResize);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  signal(SIGPIPE, SIG_IGN);
}

void RestoreSignalHandlers() {
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGWINCH, SIGTSTP, SIGCONT}) signal(s, SIG_DFL);
}

int SignalWakeDescriptor() { return wakePipe[0]; }

void DrainSignalWake() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TerminationSignal() { return terminationSignal; }

bool TakeBreakRequest() {
  int n = breakRequests.load();
  while (n > 0) {
    if (breakRequests.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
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
  Handle(SIGTSTP, OnStop);
}

}  // namespace korvan
