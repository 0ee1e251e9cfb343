#include "host/command_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/signals.h"

namespace korvan {
namespace {

// What the handler removes, kept where a handler may read it.
char removedPath[4096];
volatile sig_atomic_t armed = 0;

struct Saved {
  int signal;
  struct sigaction previous;
};
// The actions replaced, put back by the destructor; filled before any
// handler is on, and not touched by one.
std::vector<Saved> saved;

void RemoveThenEnd(int signal) {
  const int savedErrno = errno;
  if (armed) unlink(removedPath);
  // The action went back to the default on entry (SA_RESETHAND); the signal
  // raised again waits until this returns, and then ends the process.
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void SetCommandSignals(PipeEnd pipe) {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, pipe == PipeEnd::kEndsTheCommand ? SIG_DFL : SIG_IGN);
}

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  if (path.size() >= sizeof removedPath) return;  // such a file is left, as after SIGKILL
  std::memcpy(removedPath, path.c_str(), path.size() + 1);
  std::vector<int> ending = EndingSignals();
  ending.push_back(SIGINT);
  saved.clear();
  saved.reserve(ending.size());
  armed = 1;
  for (const int signal : ending) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveThenEnd;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    Saved replaced{signal, {}};
    if (sigaction(signal, &action, &replaced.previous) == 0) saved.push_back(replaced);
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  armed = 0;
  for (const Saved& one : saved) sigaction(one.signal, &one.previous, nullptr);
  saved.clear();
}

void RemovedOnSignal::Disarm() { armed = 0; }

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : EndingSignals()) sigaddset(&ending, signal);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  const int savedErrno = errno;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
  errno = savedErrno;
}

}  // namespace korvan
