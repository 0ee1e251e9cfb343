#pragma once
// Keys from standard input when it is not a terminal: its bytes are the
// keys, with no escape decoding. Valid UTF-8 is read as characters in code
// page 437 (one with no code there gives no key); a byte that is not UTF-8 is
// the code page 437 code it is. CR, LF and CR LF are each one Enter (13).
// After the last byte every read gives the end of input.
//
// While it waits, a termination signal (SIGTERM, SIGHUP) ends the wait by
// throwing ProgramEnd, and SIGINT gives Ctrl+Break; both are looked at
// before every key, so a long input does not hold them up.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "console/host_interfaces.h"

namespace korvan {

class RedirectedKeys : public KeySource {
 public:
  // Reads `fd`, which stays open and is not closed here. `service` is run
  // after each wake-up of a wait, for the signals that concern a screen on a
  // terminal (size, stop, continue) while the keys come from elsewhere.
  // While `acceptsKeys` says false (the terminal is too small for the
  // picture) no key is taken: the read waits for the signals alone, as the
  // keyboard's does.
  explicit RedirectedKeys(int fd, std::function<void()> service = {}, std::function<bool()> acceptsKeys = {});

  KeyEvent NextKey() override;
  // True when a key is buffered or can be read without waiting, and at the
  // end of the input (the read does not wait for it either); false while a
  // termination signal is pending.
  bool KeyWaiting() override;
  // Drops the buffered bytes and those readable now; more that arrive later
  // are read as keys.
  void DiscardTypeAhead() override;

 private:
  enum class Fill { kGot, kEnd, kNothingYet };

  // The next key of the buffered bytes, if they hold a whole one.
  std::optional<Key> TakeBuffered();
  // One read of up to `most` bytes, appended to the buffer.
  Fill Read(std::size_t most);
  // Waits until the input or the signal wake-up is readable; true when the
  // input is.
  bool Wait();
  // Throws ProgramEnd for a pending termination signal; Ctrl+Break for an
  // interrupt.
  std::optional<KeyEvent> SignalEvent();
  bool Accepts() const { return !acceptsKeys_ || acceptsKeys_(); }
  // Waits for a signal only, then services it.
  void WaitForSignal();

  int fd_;
  std::function<void()> service_;
  std::function<bool()> acceptsKeys_;
  std::string buffer_;       // read and not yet taken, from pos_
  std::size_t pos_ = 0;
  bool atEnd_ = false;       // the input has ended; no more bytes will come
  bool afterCr_ = false;     // the last byte taken was CR: a LF now is part of its Enter
  std::optional<Key> peeked_;  // taken by KeyWaiting, given by the next NextKey
};

}  // namespace korvan
