#include "host/process/command_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/process/signal_dispositions.h"
#include "host/process/signals.h"
#include "host/process/write_all.h"

namespace korvan {
namespace {

// What the handler removes, kept where a handler may read it.
char removedPath[4096];
volatile sig_atomic_t armed = 0;

// SIGPIPE and SIGXFSZ as a command sets them; never put back, as the
// command ends the process.
SignalDispositions commandDispositions;
// The ending signals' actions while a file is to be removed: one owner,
// as there is one such file at a time.
SignalDispositions removalDispositions;

void RemoveThenEnd(int signal) {
  const int savedErrno = errno;
  if (armed && unlink(removedPath) != 0 && errno != ENOENT) {
    // Told as a handler may: write() alone, of the words and the name.
    constexpr char kTold[] = "korvan: a temporary file could not be removed: ";
    WriteAll(STDERR_FILENO, kTold, sizeof kTold - 1);
    WriteAll(STDERR_FILENO, removedPath, strlen(removedPath));
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  // The action went back to the default on entry (SA_RESETHAND); the signal
  // raised again waits until this returns, and then ends the process.
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void SetCommandSignals(PipeEnd pipe) {
  commandDispositions.Set(SIGXFSZ, SIG_IGN);
  commandDispositions.Set(SIGPIPE, pipe == PipeEnd::kEndsTheCommand ? SIG_DFL : SIG_IGN);
}

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  if (path.size() >= sizeof removedPath) return;  // such a file is left, as after SIGKILL
  std::memcpy(removedPath, path.c_str(), path.size() + 1);
  std::vector<int> ending = EndingSignals();
  ending.push_back(SIGINT);
  armed = 1;
  for (const int signal : ending) {
    // A signal the command was started with ignored stays ignored.
    if (SignalIgnored(signal)) continue;
    removalDispositions.Set(signal, RemoveThenEnd, SA_RESETHAND, true);
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  armed = 0;
  removalDispositions.Restore();
}

void RemovedOnSignal::Disarm() { armed = 0; }

EndingSignalsHeld::EndingSignalsHeld() {
  const int savedErrno = errno;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : EndingSignals()) sigaddset(&ending, signal);
  sigaddset(&ending, SIGINT);
  held_ = ChangeSignalMask(SIG_BLOCK, ending, &previous_);
  errno = savedErrno;
}

EndingSignalsHeld::~EndingSignalsHeld() {
  const int savedErrno = errno;
  if (held_) ChangeSignalMask(SIG_SETMASK, previous_);
  errno = savedErrno;
}

}  // namespace korvan
