#include "convert/command_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace korvan {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler removes, kept where a handler may read it.
char removedPath[4096];
volatile sig_atomic_t armed = 0;
struct sigaction savedActions[std::size(kEndingSignals)];
bool installed[std::size(kEndingSignals)];

void RemoveThenEnd(int signal) {
  const int savedErrno = errno;
  if (armed) unlink(removedPath);
  // The action went back to the default on entry (SA_RESETHAND); the signal
  // raised again waits until this returns, and then ends the process.
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void SetCommandSignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_DFL);
}

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  if (path.size() >= sizeof removedPath) return;  // such a file is left, as after SIGKILL
  std::memcpy(removedPath, path.c_str(), path.size() + 1);
  armed = 1;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    installed[i] = false;
    struct sigaction current {};
    if (sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveThenEnd;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    installed[i] = sigaction(kEndingSignals[i], &action, &savedActions[i]) == 0;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (installed[i]) sigaction(kEndingSignals[i], &savedActions[i], nullptr);
  std::fill(std::begin(installed), std::end(installed), false);
  armed = 0;
}

void RemovedOnSignal::Disarm() { armed = 0; }

}  // namespace korvan
