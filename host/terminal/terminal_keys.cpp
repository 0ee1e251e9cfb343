#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/program_end.h"
#include "host/terminal/key_table.h"
#include "host/process/monotonic_time.h"
#include "host/process/signals.h"

namespace korvan {

void AddTerminfoSequences(KeyDecoder& decoder) {
  if (cur_term == nullptr) return;
  for (const TerminfoKey& entry : TerminfoKeys()) {
    // tigetstr takes a char* for historical reasons; it does not write to it.
    const char* value = tigetstr(const_cast<char*>(entry.capability));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) continue;
    decoder.AddSequence(value, entry.key);
  }
}

TerminalKeys::TerminalKeys(int fd, KeyDecoder decoder, Waiter waiter)
    : fd_(fd), decoder_(std::move(decoder)), waiter_(std::move(waiter)) {}

void TerminalKeys::Collect(std::int64_t nowMs) {
  while (std::optional<Key> key = decoder_.Next(nowMs)) keys_.push_back(*key);
}

void TerminalKeys::Wait(int timeoutMs) {
  struct pollfd waits[2] = {{fd_, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
  const nfds_t count = waits[1].fd >= 0 ? 2 : 1;
  const int ready = poll(waits, count, hungUp_ ? 0 : timeoutMs);
  if (ready > 0 && count == 2 && (waits[1].revents & POLLIN) != 0) DrainSignalWake();
  if (ready > 0 && !hungUp_ && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char buffer[4096];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), MonotonicMs());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone (a pty whose other side closed reads EIO).
      hungUp_ = true;
    }
  }
  if (waiter_.service) waiter_.service();
  Collect(MonotonicMs());
}

KeyEvent TerminalKeys::NextKey() {
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
    if (TakeBreakRequest()) return KeyEvent{KeyEvent::Kind::kKey, Key::Named(KeyName::kBreak)};
    const std::int64_t now = MonotonicMs();
    Collect(now);
    if (Accepts() && !keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return KeyEvent{KeyEvent::Kind::kKey, key};
    }
    // With the terminal gone no key can come: the program ends as on SIGHUP.
    if (hungUp_) EndBySignal(SIGHUP);
    int timeout = -1;
    if (const std::optional<std::int64_t> deadline = decoder_.Deadline()) {
      timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline - now, 0, 1000));
    }
    Wait(timeout);
  }
}

bool TerminalKeys::KeyWaiting() {
  Wait(0);
  if (TerminationSignal() != 0) return false;
  return Accepts() && !keys_.empty();
}

void TerminalKeys::DiscardTypeAhead() {
  tcflush(fd_, TCIFLUSH);
  struct pollfd input = {fd_, POLLIN, 0};
  // A terminal that never stops sending (input fed without end) must not
  // keep the discard going past a request to end.
  while (!hungUp_ && TerminationSignal() == 0 && poll(&input, 1, 0) > 0) {
    char buffer[4096];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
  }
  // Whatever the decoder still holds is dropped with the rest.
  decoder_.Clear();
  keys_.clear();
}

}  // namespace korvan
