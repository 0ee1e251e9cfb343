#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "codepage/cp437.h"
#include "host/terminal/key_table.h"
#include "console/utf8.h"

namespace korvan {

// What the bytes at the head make: nothing yet (wait for more bytes or for
// the delay), or `length` bytes taken, giving `key` or nothing.
struct KeyDecision {
  enum class Kind { kWait, kNoMatch, kTaken };
  Kind kind = Kind::kWait;
  std::size_t length = 0;
  std::optional<Key> key;

  static KeyDecision Wait() { return {}; }
  static KeyDecision NoMatch() { return {Kind::kNoMatch, 0, std::nullopt}; }
  static KeyDecision Taken(std::size_t length, std::optional<Key> key) { return {Kind::kTaken, length, key}; }
};

namespace {

using Decision = KeyDecision;

constexpr unsigned char kEsc = 0x1B;
constexpr Key kUnnamed = Key::Named(KeyName::kUnnamed);

// No key's sequence is longer; a run of parameter bytes this long is noise
// and is swallowed, so the window of a sequence stays small.
constexpr std::size_t kLongestSequence = 64;

unsigned char At(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The numbers of the ';'-separated fields of a parameter string; a field's
// ':' sub-parameters (the kitty protocol's event type, alternate keys) are
// dropped; a missing number is -1. Nothing when the string is not of digits,
// ';' and ':' only (a private marker such as '?' or '>', an intermediate).
std::optional<std::vector<long>> ParameterFields(std::string_view parameters) {
  std::vector<long> fields{-1};
  bool inSubParameter = false;
  for (char c : parameters) {
    if (c == ';') {
      fields.push_back(-1);
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (c >= '0' && c <= '9') {
      if (inSubParameter) continue;
      long& field = fields.back();
      // Numbers past any key code are clamped: they name nothing.
      field = std::min((field < 0 ? 0 : field) * 10 + (c - '0'), 10'000'000L);
    } else {
      return std::nullopt;
    }
  }
  return fields;
}

long Field(const std::vector<long>& fields, std::size_t index, long missing) {
  return index < fields.size() && fields[index] >= 0 ? fields[index] : missing;
}

std::optional<Key> CharacterOfCode(long code, ShiftBits shift) {
  if (code < 0 || code > 0x10FFFF) return kUnnamed;
  return CharacterKey(static_cast<char32_t>(code), shift);
}

// The key of a complete "CSI parameters final".
std::optional<Key> CsiKey(std::string_view parameters, char final) {
  const auto fields = ParameterFields(parameters);
  if (!fields) return kUnnamed;
  const ShiftBits shift = ShiftBits::FromParameter(Field(*fields, 1, 1));
  switch (final) {
    case '~': {
      const long number = Field(*fields, 0, -1);
      // xterm's modifyOtherKeys: CSI 27 ; modifier ; character ~
      if (number == 27 && fields->size() >= 3) return CharacterOfCode(Field(*fields, 2, -1), shift);
      if (const auto tilde = CsiTildeKey(number)) return PcKey(tilde->key, ShiftBits{shift.bits | tilde->implied.bits});
      return kUnnamed;
    }
    case 'u': return CharacterOfCode(Field(*fields, 0, -1), shift);
    default:
      if (const auto key = CsiFinalKey(final)) return PcKey(*key, shift);
      return kUnnamed;
  }
}

// ESC [ ...: parameter and intermediate bytes, then a final byte. A byte
// outside that grammar (a control character, say Ctrl+C) ends the sequence
// before it and is decoded on its own.
Decision Csi(std::string_view w, bool closed) {
  std::size_t i = 2;
  // The Linux console's F1-F5 are ESC [ [ and a letter; the known ones are
  // matched byte for byte, the rest taken whole here.
  if (w.size() > i && w[i] == '[') {
    if (w.size() > i + 1) return Decision::Taken(i + 2, kUnnamed);
    return closed ? Decision::Taken(w.size(), kUnnamed) : Decision::Wait();
  }
  while (i < w.size() && At(w, i) >= 0x20 && At(w, i) <= 0x3F) ++i;
  if (i == w.size()) return closed ? Decision::Taken(w.size(), kUnnamed) : Decision::Wait();
  const unsigned char final = At(w, i);
  if (final < 0x40 || final > 0x7E) return Decision::Taken(i, kUnnamed);
  return Decision::Taken(i + 1, CsiKey(w.substr(2, i - 2), static_cast<char>(final)));
}

// ESC O ...: SS3 and a final byte, with a modifier parameter between them on
// some terminals (ESC O 5 P). ESC O not followed by one is Alt+O.
Decision Ss3(std::string_view w, bool closed) {
  std::size_t i = 2;
  while (i < w.size() && ((w[i] >= '0' && w[i] <= '9') || w[i] == ';')) ++i;
  if (i == w.size()) {
    if (!closed) return Decision::Wait();
    return i == 2 ? Decision::Taken(2, AltKey('O')) : Decision::Taken(i, kUnnamed);
  }
  const unsigned char final = At(w, i);
  if (final < 0x40 || final > 0x7E) return i == 2 ? Decision::Taken(2, AltKey('O')) : Decision::Taken(i, kUnnamed);
  const auto fields = ParameterFields(w.substr(2, i - 2));
  const ShiftBits shift = ShiftBits::FromParameter(fields ? Field(*fields, fields->size() - 1, 1) : 1);
  const char c = static_cast<char>(final);
  if (const auto character = Ss3KeypadCharacter(c)) return Decision::Taken(i + 1, Key::Character(*character));
  if (const auto key = Ss3FinalKey(c)) return Decision::Taken(i + 1, PcKey(*key, shift));
  return Decision::Taken(i + 1, kUnnamed);
}

Decision Escape(std::string_view w, bool closed) {
  if (w.size() == 1) return closed ? Decision::Taken(1, Key::Character(27)) : Decision::Wait();
  const unsigned char next = At(w, 1);
  if (next == '[') return Csi(w, closed);
  if (next == 'O') return Ss3(w, closed);
  if (next >= 0x20 && next < 0x7F) return Decision::Taken(2, AltKey(static_cast<char>(next)));
  if (next == 0x7F) return Decision::Taken(2, kUnnamed);  // Alt+Backspace
  // Before a control character (Esc then Enter typed ahead, Esc twice) or a
  // non-ASCII byte, ESC stands for itself.
  return Decision::Taken(1, Key::Character(27));
}

// One UTF-8 character as its code page 437 code. A byte that cannot begin
// or continue a character is dropped by itself; an overlong form or a
// surrogate is not valid.
Decision Utf8(std::string_view w, bool closed) {
  const Utf8Read read = ReadUtf8(w);
  switch (read.kind) {
    case Utf8Read::Kind::kInvalid: return Decision::Taken(read.length, std::nullopt);
    case Utf8Read::Kind::kCut: return closed ? Decision::Taken(read.length, std::nullopt) : Decision::Wait();
    case Utf8Read::Kind::kCharacter: break;
  }
  const auto code = UnicodeToCp437(read.character);
  return Decision::Taken(read.length, code ? std::optional<Key>(Key::Character(*code)) : std::nullopt);
}

// The grammar of what terminals send, when no sequence of the table matched.
Decision Structural(std::string_view w, bool closed) {
  const unsigned char b = At(w, 0);
  if (b == kEsc) return Escape(w, closed);
  if (b < 0x20 || b == 0x7F) return Decision::Taken(1, ControlCharacterKey(b));
  if (b < 0x80) return Decision::Taken(1, Key::Character(b));
  return Utf8(w, closed);
}

}  // namespace

KeyDecoder::KeyDecoder(std::int64_t escDelayMs) : escDelayMs_(std::max<std::int64_t>(escDelayMs, 1)) {
  for (const LiteralSequence& sequence : BuiltInSequences()) AddSequence(std::string(sequence.bytes), sequence.key);
}

void KeyDecoder::AddSequence(std::string bytes, Key key) {
  if (bytes.empty()) return;
  for (Sequence& sequence : sequences_) {
    if (sequence.bytes == bytes) {
      sequence.key = key;
      return;
    }
  }
  firstBytes_.set(static_cast<unsigned char>(bytes[0]));
  sequences_.push_back({std::move(bytes), key});
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  // Drop what was decided before growing, so the held bytes stay few.
  if (head_ > 0 && head_ == bytes_.size()) {
    bytes_.clear();
    times_.clear();
    head_ = 0;
  } else if (head_ >= 4096) {
    bytes_.erase(0, head_);
    times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  bytes_.append(bytes);
  times_.insert(times_.end(), bytes.size(), nowMs);
  Decode(nowMs);
}

std::optional<Key> KeyDecoder::Next(std::int64_t nowMs) {
  Decode(nowMs);
  if (ready_.empty()) return std::nullopt;
  const Key key = ready_.front();
  ready_.pop_front();
  return key;
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (!Pending()) return std::nullopt;
  // Undecided at the head: a UTF-8 character still short of its bytes has
  // no deadline; everything else is decided when its ESC delay is over.
  if (HeadBeginsUtf8()) return std::nullopt;
  return times_[head_] + escDelayMs_;
}

bool KeyDecoder::Pending() const { return head_ < bytes_.size(); }

void KeyDecoder::Clear() {
  bytes_.clear();
  times_.clear();
  head_ = 0;
  ready_.clear();
}

bool KeyDecoder::HeadBeginsUtf8() const {
  const auto lead = static_cast<unsigned char>(bytes_[head_]);
  return Utf8Length(lead) != 0 && !firstBytes_.test(lead);
}

void KeyDecoder::Decode(std::int64_t nowMs) {
  while (head_ < bytes_.size()) {
    const Decision decision = DecideHead(nowMs);
    if (decision.kind != Decision::Kind::kTaken) return;
    head_ += decision.length;
    if (decision.key) ready_.push_back(*decision.key);
  }
}

KeyDecision KeyDecoder::DecideHead(std::int64_t nowMs) const {
  if (HeadBeginsUtf8()) {
    // Every held byte may still belong to it, however late it was read;
    // what is held decides it, never the time.
    const std::size_t held = std::min<std::size_t>(4, bytes_.size() - head_);
    return Utf8(std::string_view(bytes_).substr(head_, held), false);
  }
  // The window: the bytes from the head that were read within the delay of
  // the head's own byte.
  const std::int64_t limit = times_[head_] + escDelayMs_;
  // Times never decrease, so the window ends at the first byte read at or
  // after the limit.
  const auto from = times_.begin() + static_cast<std::ptrdiff_t>(head_);
  const auto to = from + static_cast<std::ptrdiff_t>(std::min(kLongestSequence, bytes_.size() - head_));
  const auto length = static_cast<std::size_t>(std::lower_bound(from, to, limit) - from);
  // Closed: no further byte can join it, so an unfinished sequence is
  // decided as it stands.
  const bool closed = length == kLongestSequence || head_ + length < bytes_.size() || nowMs >= limit;
  const std::string_view window = std::string_view(bytes_).substr(head_, length);
  if (firstBytes_.test(At(window, 0))) {
    const Decision matched = MatchSequence(window, closed);
    if (matched.kind != Decision::Kind::kNoMatch) return matched;
  }
  return Structural(window, closed);
}

KeyDecision KeyDecoder::MatchSequence(std::string_view window, bool closed) const {
  const Sequence* best = nullptr;
  bool longerPossible = false;
  for (const Sequence& sequence : sequences_) {
    const std::string_view bytes = sequence.bytes;
    if (bytes.size() <= window.size()) {
      if (window.starts_with(bytes) && (best == nullptr || bytes.size() > best->bytes.size())) best = &sequence;
    } else if (bytes.starts_with(window)) {
      longerPossible = true;
    }
  }
  if (longerPossible && !closed) return Decision::Wait();
  if (best != nullptr) return Decision::Taken(best->bytes.size(), best->key);
  return Decision::NoMatch();
}

std::int64_t EscDelayFromSetting(const char* value) {
  if (value == nullptr || *value == '\0') return KeyDecoder::kDefaultEscDelayMs;
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 0);
  if (errno != 0 || *end != '\0' || number < 0 || number > INT_MAX) return KeyDecoder::kDefaultEscDelayMs;
  return number;
}

}  // namespace korvan
