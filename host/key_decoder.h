#pragma once
// Terminal input bytes to PC keys. A pure decoder: fed the bytes read from
// the terminal with the time they were read, it gives keys; it never reads a
// clock or a file itself, so the escape timing is tested without either.
//
// What it decodes (the tables are in key_table.h):
// - UTF-8 characters, as their code page 437 codes; a character with no code
//   there, and a byte that is not UTF-8, gives nothing.
// - Control characters as the PC's codes: Ctrl with a letter 1-26 (Ctrl+C
//   arrives as the key 3: the terminal is in raw mode), NUL as Ctrl+2, both
//   DEL and BS as Backspace 8. BS is also Ctrl+H, and VTE and xterm send it
//   for Ctrl+Backspace when Backspace sends DEL, so it cannot be told apart:
//   Ctrl+Backspace gives 127 only where the terminal reports it as such.
// - CSI and SS3 sequences of xterm, VTE, tmux, screen and the Linux console,
//   with xterm's modifier parameter (CSI 1;5D is Ctrl+Left), the CSI u and
//   modifyOtherKeys forms (CSI 127;5u is Ctrl+Backspace 127). A CSI sequence
//   that names no key here is swallowed whole as KeyName::kUnnamed.
// - ESC followed, within the ESC delay, by a printable character: Alt with
//   it. ESC followed by nothing within the delay: Esc (27).
//
// Timing invariant: a byte belongs to a sequence begun by ESC (or to a UTF-8
// character, or to a sequence added with AddSequence) only if it was read
// less than kEscDelayMs after the sequence's first byte. A sequence still
// unfinished when the delay has passed is decided as it stands: a lone ESC is
// Esc, ESC O is Alt+O, any other unfinished escape sequence is swallowed as
// KeyName::kUnnamed, and an unfinished UTF-8 character gives nothing.

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace korvan {

struct KeyDecision;  // what the held bytes make; key_decoder.cpp

class KeyDecoder {
 public:
  // A terminal writes all the bytes of one key at once, so they arrive in
  // the same read or within a millisecond or two, also over ssh; no one types
  // Esc and a second key 25 ms apart on purpose. Short enough that Esc,
  // which clears a line, answers at once.
  static constexpr std::int64_t kEscDelayMs = 25;

  KeyDecoder();  // the built-in xterm-compatible table

  // Adds a sequence from terminfo (e.g. tigetstr("kLFT5")) for this
  // terminal; it takes precedence over what the built-in table makes of the
  // same bytes. An empty sequence is not added.
  void AddSequence(std::string bytes, Key key);

  // Bytes read from the terminal at time nowMs (milliseconds, any origin,
  // never decreasing).
  void Feed(std::string_view bytes, std::int64_t nowMs);

  // The next decoded key, if one is complete by nowMs. A lone ESC, or an
  // unfinished sequence, is decided once the ESC delay has passed.
  std::optional<Key> Next(std::int64_t nowMs);

  // When Next could next give a key without more bytes (the ESC delay's
  // end); nothing while no bytes are held undecided.
  std::optional<std::int64_t> Deadline() const;

  bool Pending() const;  // bytes held that are not yet decided

 private:
  struct Sequence {
    std::string bytes;
    Key key;
  };

  // Decides every key the held bytes make by nowMs, into ready_.
  void Decode(std::int64_t nowMs);
  KeyDecision DecideHead(std::int64_t nowMs) const;
  KeyDecision MatchSequence(std::string_view window, bool closed) const;

  std::vector<Sequence> sequences_;  // built-in and added, matched byte for byte
  std::bitset<256> firstBytes_;      // the first byte of each of sequences_
  std::string bytes_;                // read and not yet decided, from head_
  std::vector<std::int64_t> times_;  // the time each byte of bytes_ was read
  std::size_t head_ = 0;
  std::deque<Key> ready_;
};

}  // namespace korvan
