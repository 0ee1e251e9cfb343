#include "host/terminal/redirected_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/program_end.h"
#include "console/utf8.h"
#include "codepage/cp437.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

// Large reads, so a long input costs a system call per chunk, not per key.
constexpr std::size_t kChunk = 64 * 1024;

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace

RedirectedKeys::RedirectedKeys(int fd, std::function<void()> service, std::function<bool()> acceptsKeys)
    : fd_(fd), service_(std::move(service)), acceptsKeys_(std::move(acceptsKeys)) {}

std::optional<KeyEvent> RedirectedKeys::SignalEvent() {
  if (const int signal = TerminationSignal()) EndBySignal(signal);
  if (TakeBreakRequest()) return KeyEvent{KeyEvent::Kind::kKey, Key::Named(KeyName::kBreak)};
  return std::nullopt;
}

KeyEvent RedirectedKeys::NextKey() {
  for (;;) {
    if (const auto event = SignalEvent()) return *event;
    if (!Accepts() && SignalWakeDescriptor() >= 0) {
      WaitForSignal();
      continue;
    }
    if (peeked_) {
      const Key key = *peeked_;
      peeked_.reset();
      return KeyEvent{KeyEvent::Kind::kKey, key};
    }
    if (const auto key = TakeBuffered()) return KeyEvent{KeyEvent::Kind::kKey, *key};
    if (atEnd_) return KeyEvent{KeyEvent::Kind::kEndOfInput, {}};
    if (Wait()) Read(kChunk);
  }
}

bool RedirectedKeys::KeyWaiting() {
  if (TerminationSignal() != 0) return false;
  if (!Accepts() && SignalWakeDescriptor() >= 0) return false;
  if (peeked_) return true;
  for (;;) {
    peeked_ = TakeBuffered();
    if (peeked_ || atEnd_) return true;
    // Only what can be read without waiting counts; a partial character
    // waits for the rest.
    if (!Readable(fd_) || Read(kChunk) == Fill::kNothingYet) return false;
  }
}

void RedirectedKeys::DiscardTypeAhead() {
  peeked_.reset();
  buffer_.clear();
  pos_ = 0;
  // What is readable now is what the input holds at this moment: an input
  // that never ends (a pipe from `yes`) must not keep the discard going.
  int readable = 0;
  if (atEnd_ || ioctl(fd_, FIONREAD, &readable) != 0) return;
  for (auto left = static_cast<std::size_t>(readable); left > 0; left -= buffer_.size()) {
    buffer_.clear();
    if (Read(std::min(left, kChunk)) != Fill::kGot) break;
  }
  buffer_.clear();
}

std::optional<Key> RedirectedKeys::TakeBuffered() {
  while (pos_ < buffer_.size()) {
    const auto b = static_cast<unsigned char>(buffer_[pos_]);
    const bool afterCr = afterCr_;
    afterCr_ = false;
    if (b == '\n' && afterCr) {
      ++pos_;
      continue;
    }
    if (b == '\r' || b == '\n') {
      afterCr_ = b == '\r';
      ++pos_;
      return Key::Character(13);
    }
    if (b < 0x80) {
      ++pos_;
      return Key::Character(b);
    }
    const Utf8Read read = ReadUtf8(std::string_view(buffer_).substr(pos_));
    // A character cut by the end of a read: the rest decides it.
    if (read.kind == Utf8Read::Kind::kCut && !atEnd_) return std::nullopt;
    if (read.kind != Utf8Read::Kind::kCharacter) {
      ++pos_;
      return Key::Character(b);  // not UTF-8: the code page 437 code it is
    }
    pos_ += read.length;
    if (const auto code = UnicodeToCp437(read.character)) return Key::Character(*code);
  }
  return std::nullopt;
}

RedirectedKeys::Fill RedirectedKeys::Read(std::size_t most) {
  // Keep the buffer small: drop what was taken before reading more.
  buffer_.erase(0, pos_);
  pos_ = 0;
  const std::size_t before = buffer_.size();
  buffer_.resize(before + most);
  const ssize_t got = read(fd_, buffer_.data() + before, most);
  buffer_.resize(before + static_cast<std::size_t>(got > 0 ? got : 0));
  if (got > 0) return Fill::kGot;
  // Interrupted by a signal, which the caller looks at, or nothing yet on an
  // input that does not block.
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Fill::kNothingYet;
  // The end, or an input that can no longer be read: no key will come.
  atEnd_ = true;
  return Fill::kEnd;
}

void RedirectedKeys::WaitForSignal() {
  pollfd wake{SignalWakeDescriptor(), POLLIN, 0};
  if (poll(&wake, 1, -1) > 0) DrainSignalWake();
  if (service_) service_();
}

bool RedirectedKeys::Wait() {
  // Polling first, with the signal wake-up, closes the gap in which a signal
  // arriving just before a blocking read would go unseen until the next byte.
  // A negative descriptor (no handlers installed) is skipped by poll.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
  if (poll(fds, 2, -1) <= 0) return false;
  if ((fds[1].revents & POLLIN) != 0) {
    DrainSignalWake();
    if (service_) service_();
  }
  return fds[0].revents != 0;  // readable, at its end, or broken: a read will tell
}

}  // namespace korvan
