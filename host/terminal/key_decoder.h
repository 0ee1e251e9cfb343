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
// Timing invariant: a byte belongs to a sequence begun by ESC (or to a
// sequence added with AddSequence) only if it was read less than the ESC
// delay after the sequence's first byte. A sequence still unfinished when
// the delay has passed is decided as it stands: a lone ESC is Esc, ESC O is
// Alt+O, and any other unfinished escape sequence is swallowed as
// KeyName::kUnnamed. A started UTF-8 character has no delay: it waits for its
// continuation bytes however late they come, and only a byte that cannot
// continue it ends it (the started character then gives nothing).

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
  // The ESC delay when ESCDELAY sets none. A terminal writes all the bytes
  // of one key at once, but a link can part them: ssh over a busy line, a
  // serial console, a multiplexer under load deliver the rest of a key tens
  // of milliseconds later. 100 ms leaves room for that and for the jitter of
  // a usual network path (a few tens of ms), and is still shorter than the
  // gap between a typed Esc and the next key typed after it, so that Esc
  // followed by typing stays Esc and typing and Esc answers without a
  // noticeable wait. (The ncurses default of 1000 ms is for the slow serial
  // lines of old; ESCDELAY sets that where it is wanted.)
  static constexpr std::int64_t kDefaultEscDelayMs = 100;

  // The built-in xterm-compatible table, with the given ESC delay.
  explicit KeyDecoder(std::int64_t escDelayMs = kDefaultEscDelayMs);

  std::int64_t EscDelayMs() const { return escDelayMs_; }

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

  // Drops every byte held and every key decoded and not yet taken.
  void Clear();

 private:
  struct Sequence {
    std::string bytes;
    Key key;
  };

  // Decides every key the held bytes make by nowMs, into ready_.
  void Decode(std::int64_t nowMs);
  KeyDecision DecideHead(std::int64_t nowMs) const;
  // Precondition: Pending(). The head byte begins a UTF-8 character (and no
  // added sequence), which its bytes alone decide.
  bool HeadBeginsUtf8() const;
  KeyDecision MatchSequence(std::string_view window, bool closed) const;

  std::vector<Sequence> sequences_;  // built-in and added, matched byte for byte
  std::bitset<256> firstBytes_;      // the first byte of each of sequences_
  std::string bytes_;                // read and not yet decided, from head_
  std::vector<std::int64_t> times_;  // the time each byte of bytes_ was read
  std::size_t head_ = 0;
  std::deque<Key> ready_;
  std::int64_t escDelayMs_;
};

// The ESC delay that the ESCDELAY setting `value` (nullptr when unset) asks
// for, read as ncurses reads it: a whole number of milliseconds, 0 or more
// (decimal, or 0x hex and 0 octal as strtol reads them, nothing after it).
// Anything else gives the default. 0 still lets the bytes of one read form
// one key.
std::int64_t EscDelayFromSetting(const char* value);

}  // namespace korvan
