#pragma once
// The one owner of signal dispositions: every action the program or a
// command puts on a signal (a handler, ignored, the default) is set through
// a SignalDispositions, which keeps the action each signal had before its
// first change and puts them all back, the last changed first, when asked
// or when it goes, as ninja's SubprocessSet keeps the actions it replaced.
// Every call is checked; a failing one is told (TellFailure).

#include <signal.h>

#include <vector>

namespace korvan {

class SignalDispositions {
 public:
  SignalDispositions() = default;
  // Puts back what was found (Restore).
  ~SignalDispositions();
  SignalDispositions(const SignalDispositions&) = delete;
  SignalDispositions& operator=(const SignalDispositions&) = delete;

  // Sets `handler` (or SIG_IGN, SIG_DFL) on `signal` with `flags`; while the
  // handler runs, every signal is held back when `holdAll`, else the signal
  // itself only. False, and told, when the system refuses.
  bool Set(int signal, void (*handler)(int), int flags = 0, bool holdAll = false);
  // The action `signal` had before this owner first changed it; null while
  // it has not changed it. Invariant: at most one entry a signal.
  const struct sigaction* Found(int signal) const;
  // Every action changed put back as found, the last changed first; the
  // owner then holds none.
  void Restore();

 private:
  struct Saved {
    int signal;
    struct sigaction found;
  };
  std::vector<Saved> saved_;
};

// The action of `signal` now is to be ignored (as a shell leaves SIGINT to a
// job it starts in the background).
bool SignalIgnored(int signal);

// Blocks (`how` SIG_BLOCK), unblocks or sets the signals of `signals` for
// the calling thread, `previous` (when given) getting the mask before. False,
// and told, when the system refuses.
bool ChangeSignalMask(int how, const sigset_t& signals, sigset_t* previous = nullptr);

}  // namespace korvan
