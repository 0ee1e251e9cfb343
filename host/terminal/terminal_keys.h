#pragma once
// Keys from a terminal in raw mode. The bytes are read here with poll() and
// read(), never through ncurses' getch, and decoded by a KeyDecoder; the
// decoder's deadline (the ESC delay) is the poll timeout. Signals wake the
// wait through the wake-up pipe: SIGINT from outside is Ctrl+Break, SIGTERM
// and SIGHUP end the wait by throwing ProgramEnd (as a terminal that has
// gone does, with SIGHUP's status), and the rest (size, stop, continue) go
// to the waiter between reads.

#include <cstdint>
#include <deque>
#include <functional>

#include "console/host_interfaces.h"
#include "host/terminal/key_decoder.h"

namespace korvan {

// Adds the key strings of the terminal description in force (setupterm or
// newterm done) to the decoder.
void AddTerminfoSequences(KeyDecoder& decoder);

class TerminalKeys : public KeySource {
 public:
  struct Waiter {
    // Acts on the signals that concern the terminal (size, stop, continue).
    std::function<void()> service;
    // False while keys must stay queued (the terminal is too small).
    std::function<bool()> acceptsKeys;
  };

  TerminalKeys(int fd, KeyDecoder decoder, Waiter waiter);

  KeyEvent NextKey() override;
  bool KeyWaiting() override;
  void DiscardTypeAhead() override;

 private:
  // Reads what is there (waiting at most timeoutMs, -1 for ever) and
  // decodes it; returns after any signal too.
  void Wait(int timeoutMs);
  void Collect(std::int64_t nowMs);
  bool Accepts() const { return !waiter_.acceptsKeys || waiter_.acceptsKeys(); }

  int fd_;
  KeyDecoder decoder_;
  Waiter waiter_;
  std::deque<Key> keys_;  // decoded, not yet taken
  bool hungUp_ = false;
};

}  // namespace korvan
