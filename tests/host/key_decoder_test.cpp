#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace korvan {

// Keys by name, so a failure reads "Ctrl+Left" or "F5+Shift", not bytes.
void PrintTo(const Key& key, std::ostream* os) {
  static constexpr const char* kNames[] = {
      "char",      "Up",        "Down",     "Left",      "Right",      "Home",      "End",
      "PgUp",      "PgDn",      "Ins",      "Del",       "Ctrl+Left",  "Ctrl+Right", "Ctrl+Home",
      "Ctrl+End",  "Ctrl+PgUp", "Ctrl+PgDn", "Shift+Tab", "Ctrl+PrtSc", "Ctrl+2",    "F",
      "Alt+",      "Alt+",      "Break",    "Unnamed"};
  static constexpr const char* kModifiers[] = {"", "+Shift", "+Ctrl", "+Alt"};
  *os << kNames[static_cast<int>(key.name)];
  switch (key.name) {
    case KeyName::kCharacter: *os << ' ' << static_cast<int>(key.code); break;
    case KeyName::kFunction: *os << static_cast<int>(key.code) << kModifiers[static_cast<int>(key.modifier)]; break;
    case KeyName::kAltLetter:
    case KeyName::kAltDigit: *os << static_cast<char>(key.code); break;
    default: break;
  }
}

namespace {

// Bytes as a terminal's documentation writes them: ESC, control characters
// as ^X, other non-printing bytes in hex.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b < 0x20) {
      out += '^';
      out += static_cast<char>(b + '@');
      out += ' ';
    } else if (b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X ", b);
      out += hex;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::vector<Key> DrainAt(KeyDecoder& decoder, std::int64_t nowMs) {
  std::vector<Key> keys;
  while (const auto key = decoder.Next(nowMs)) keys.push_back(*key);
  return keys;
}

constexpr Key Named(KeyName name) { return Key::Named(name); }
constexpr Key Char(int code) { return Key::Character(static_cast<std::uint8_t>(code)); }
constexpr Key F(int n, KeyModifier m = KeyModifier::kNone) { return Key::Function(n, m); }
constexpr Key AltLetter(char c) { return Key{KeyName::kAltLetter, static_cast<std::uint8_t>(c), KeyModifier::kNone}; }
constexpr Key AltDigit(char c) { return Key{KeyName::kAltDigit, static_cast<std::uint8_t>(c), KeyModifier::kNone}; }
// The ESC delay of the timed cases: short, so that their times read
// plainly; the default and ESCDELAY are tested on their own below.
constexpr std::int64_t kDelay = 25;

constexpr KeyModifier kShift = KeyModifier::kShift, kCtrl = KeyModifier::kCtrl, kAlt = KeyModifier::kAlt;

// ---------------------------------------------------------------------------
// Whole reads: the bytes arrive in one read and the delay then passes.

struct BytesCase {
  std::string bytes;
  std::vector<Key> keys;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << Shown(c.bytes); }

class WholeReadTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(WholeReadTest, GivesTheKeys) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(GetParam().bytes, 1000);
  std::vector<Key> keys = DrainAt(decoder, 1000);
  for (const Key& key : DrainAt(decoder, 1000 + decoder.EscDelayMs())) keys.push_back(key);
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_FALSE(decoder.Pending());
}

// Every key of the line editor's table and of the single-key read, in the
// forms xterm, VTE, tmux, screen and the Linux console send.
INSTANTIATE_TEST_SUITE_P(EditorKeys, WholeReadTest, ::testing::Values(
    BytesCase{"aZ1!~ ", {Char('a'), Char('Z'), Char('1'), Char('!'), Char('~'), Char(' ')}},
    BytesCase{"\r", {Char(13)}},
    BytesCase{"\x1bOM", {Char(13)}},           // keypad Enter
    BytesCase{"\n", {Char(10)}},               // Ctrl+J, Ctrl+Enter
    BytesCase{"\x1b[13;5u", {Char(10)}},       // Ctrl+Enter told apart
    BytesCase{"\x7f", {Char(8)}},              // Backspace as DEL
    BytesCase{"\b", {Char(8)}},                // Backspace as BS, Ctrl+H
    BytesCase{"\x1b[127;5u", {Char(127)}},     // Ctrl+Backspace, CSI u
    BytesCase{"\x1b[27;5;127~", {Char(127)}},  // Ctrl+Backspace, modifyOtherKeys
    BytesCase{"\x1b[3~\x1b[2~", {Named(KeyName::kDelete), Named(KeyName::kInsert)}},
    BytesCase{"\x1b[H\x1bOH\x1b[1~\x1b[7~", std::vector<Key>(4, Named(KeyName::kHome))},
    BytesCase{"\x1b[F\x1bOF\x1b[4~\x1b[8~", std::vector<Key>(4, Named(KeyName::kEnd))},
    BytesCase{"\x1b[A\x1b[B\x1b[C\x1b[D",
              {Named(KeyName::kUp), Named(KeyName::kDown), Named(KeyName::kRight), Named(KeyName::kLeft)}},
    BytesCase{"\x1bOA\x1bOB\x1bOC\x1bOD",
              {Named(KeyName::kUp), Named(KeyName::kDown), Named(KeyName::kRight), Named(KeyName::kLeft)}},
    BytesCase{"\x1b[1;5D\x1b[1;5C", {Named(KeyName::kCtrlLeft), Named(KeyName::kCtrlRight)}},
    BytesCase{"\x1b[1;5H\x1b[1;5F\x1b[7;5~\x1b[8;5~",
              {Named(KeyName::kCtrlHome), Named(KeyName::kCtrlEnd), Named(KeyName::kCtrlHome),
               Named(KeyName::kCtrlEnd)}},
    BytesCase{"\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~",
              {Named(KeyName::kPageUp), Named(KeyName::kPageDown), Named(KeyName::kCtrlPageUp),
               Named(KeyName::kCtrlPageDown)}},
    BytesCase{"\t\x1b[Z", {Char(9), Named(KeyName::kShiftTab)}},
    BytesCase{"\x1b", {Char(27)}},
    BytesCase{"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {F(1), F(4), F(5), F(10), F(12)}},
    BytesCase{"\x1b[11~\x1b[14~", {F(1), F(4)}},                     // rxvt, PuTTY
    BytesCase{"\x1b[[A\x1b[[E\x1b[17~", {F(1), F(5), F(6)}},         // Linux console
    BytesCase{"\x1b[1;2P\x1b[15;5~\x1b[24;3~\x1b[1;6Q", {F(1, kShift), F(5, kCtrl), F(12, kAlt), F(2, kCtrl)}},
    BytesCase{"\x1b[1;7S\x1b[1;4R", {F(4, kAlt), F(3, kAlt)}},       // Alt before Ctrl before Shift
    BytesCase{"\x1bO5P\x1bO1;2Q", {F(1, kCtrl), F(2, kShift)}},      // SS3 with a modifier
    BytesCase{"\x1b[25~\x1b[34~", {F(3, kShift), F(10, kShift)}},     // Linux console Shift+F3, Shift+F10
    BytesCase{"\x1bx\x1bX\x1b" "1\x1b-\x1b=", {AltLetter('X'), AltLetter('X'), AltDigit('1'), AltDigit('-'), AltDigit('=')}},
    BytesCase{"\x1b[120;3u\x1b[27;3;48~", {AltLetter('X'), AltDigit('0')}},
    BytesCase{"\x1b[E\x1bOE\x1b[G", std::vector<Key>(3, Named(KeyName::kUnnamed))},  // keypad 5
    BytesCase{"\x01\x03\x07\x0b\x0c\x0e\x12\x14\x15\x1a",
              {Char(1), Char(3), Char(7), Char(11), Char(12), Char(14), Char(18), Char(20), Char(21), Char(26)}},
    BytesCase{"\x1c\x1d\x1e\x1f", {Char(28), Char(29), Char(30), Char(31)}},
    BytesCase{std::string(1, '\0'), {Named(KeyName::kCtrl2)}},
    BytesCase{"\x1b[99;5u\x1b[27;5;50~", {Char(3), Named(KeyName::kCtrl2)}},
    BytesCase{"\x1b[57362;5u", {Named(KeyName::kBreak)}},            // Ctrl+Pause, kitty protocol
    BytesCase{std::string("\xff\0\0", 3), {Named(KeyName::kBreak)}},  // a line break, PARMRK
    BytesCase{"\x1b[57361;5u", {Named(KeyName::kCtrlPrintScreen)}},
    BytesCase{"\x1b[9;2u", {Named(KeyName::kShiftTab)}}));

// Shift with a cursor key is the key alone; the combinations the PC gives
// no named code for are unnamed.
INSTANTIATE_TEST_SUITE_P(ModifiedCursorKeys, WholeReadTest, ::testing::Values(
    BytesCase{"\x1b[1;2D\x1b[1;2H\x1b[5;2~", {Named(KeyName::kLeft), Named(KeyName::kHome), Named(KeyName::kPageUp)}},
    BytesCase{"\x1b[1;6D", {Named(KeyName::kCtrlLeft)}},
    BytesCase{"\x1b[1;5A\x1b[1;5B\x1b[1;3D\x1b[3;5~\x1b[1;3H",
              std::vector<Key>(5, Named(KeyName::kUnnamed))}));

INSTANTIATE_TEST_SUITE_P(Characters, WholeReadTest, ::testing::Values(
    BytesCase{"\xc3\xa9", {Char(130)}},                       // é
    BytesCase{"\xe2\x96\x88\xc2\xb2", {Char(219), Char(253)}},  // █ ²
    BytesCase{"\xe2\x82\xac", {}},                            // € has no code
    BytesCase{"\xf0\x9f\x98\x80x", {Char('x')}},              // neither has an emoji
    BytesCase{"\xc3(", {Char('(')}},                          // lead byte without its continuation
    BytesCase{"\xc0\xaf\xed\xa0\x80\xa9", {}},                // overlong, surrogate, stray continuation
    BytesCase{"\x1bOp\x1bOy\x1bOk\x1bOn", {Char('0'), Char('9'), Char('+'), Char('.')}},  // keypad, application mode
    BytesCase{"\x1b[233u", {Char(130)}}));

// Sequences that name no key are taken whole; what follows them is decoded.
INSTANTIATE_TEST_SUITE_P(UnknownSequences, WholeReadTest, ::testing::Values(
    BytesCase{"\x1b[?1;2cA", {Named(KeyName::kUnnamed), Char('A')}},   // device attributes
    BytesCase{"\x1b[200~x", {Named(KeyName::kUnnamed), Char('x')}},    // paste start
    BytesCase{"\x1b[1;2$yz", {Named(KeyName::kUnnamed), Char('z')}},   // intermediate byte
    BytesCase{"\x1b[99Jq", {Named(KeyName::kUnnamed), Char('q')}},
    BytesCase{"\x1b[[Zq", {Named(KeyName::kUnnamed), Char('q')}},
    BytesCase{"\x1bOzq", {Named(KeyName::kUnnamed), Char('q')}},
    BytesCase{"\x1b[57358u", {Named(KeyName::kUnnamed)}},              // Caps Lock, kitty protocol
    // A control character ends a broken sequence and still counts: Ctrl+C
    // is never lost in one.
    BytesCase{"\x1b[1\x03", {Named(KeyName::kUnnamed), Char(3)}},
    BytesCase{"\x1b\x7f", {Named(KeyName::kUnnamed)}},                 // Alt+Backspace
    BytesCase{"\x1b!", {Named(KeyName::kUnnamed)}}));

// Keys typed ahead arrive in one read: ESC before a control character or
// another ESC stands for itself.
INSTANTIATE_TEST_SUITE_P(TypedAhead, WholeReadTest, ::testing::Values(
    BytesCase{"ab\x1b[Ac", {Char('a'), Char('b'), Named(KeyName::kUp), Char('c')}},
    BytesCase{"\x1b\r", {Char(27), Char(13)}},
    BytesCase{"\x1b\x1b", {Char(27), Char(27)}},
    BytesCase{"\x1b\x1b[D", {Char(27), Named(KeyName::kLeft)}},
    BytesCase{"x\xc3\xa9\x1bOPy", {Char('x'), Char(130), F(1), Char('y')}}));

// ---------------------------------------------------------------------------
// Timed reads: each read at its time, keys taken after each read as the
// terminal's reading loop does, and the last at `endMs`.

struct TimedCase {
  const char* name;
  std::vector<std::pair<std::int64_t, std::string>> reads;
  std::int64_t endMs;
  std::vector<Key> keys;
};

void PrintTo(const TimedCase& c, std::ostream* os) {
  *os << c.name << ":";
  for (const auto& [time, bytes] : c.reads) *os << " @" << time << " " << Shown(bytes);
}

class TimedReadTest : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedReadTest, GivesTheKeys) {
  KeyDecoder decoder(kDelay);
  std::vector<Key> keys;
  for (const auto& [time, bytes] : GetParam().reads) {
    decoder.Feed(bytes, time);
    for (const Key& key : DrainAt(decoder, time)) keys.push_back(key);
  }
  for (const Key& key : DrainAt(decoder, GetParam().endMs)) keys.push_back(key);
  EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(EscDelay, TimedReadTest, ::testing::Values(
    TimedCase{"x within the delay", {{0, "\x1b"}, {10, "x"}}, 10, {AltLetter('X')}},
    TimedCase{"x just within", {{0, "\x1b"}, {24, "x"}}, 24, {AltLetter('X')}},
    TimedCase{"x as the delay ends", {{0, "\x1b"}, {25, "x"}}, 25, {Char(27), Char('x')}},
    TimedCase{"x after the delay", {{0, "\x1b"}, {200, "x"}}, 200, {Char(27), Char('x')}},
    TimedCase{"ESC [ then A", {{0, "\x1b["}, {5, "A"}}, 5, {Named(KeyName::kUp)}},
    TimedCase{"in three reads", {{0, "\x1b"}, {3, "[1;"}, {6, "5D"}}, 6, {Named(KeyName::kCtrlLeft)}},
    TimedCase{"cut off", {{0, "\x1b[1;"}, {40, "5D"}}, 40, {Named(KeyName::kUnnamed), Char('5'), Char('D')}},
    TimedCase{"ESC [ cut off", {{0, "\x1b["}}, 30, {Named(KeyName::kUnnamed)}},
    TimedCase{"ESC O cut off", {{0, "\x1bO"}}, 30, {AltLetter('O')}},
    TimedCase{"ESC [ [ cut off", {{0, "\x1b[["}, {30, "A"}}, 30, {Named(KeyName::kUnnamed), Char('A')}},
    TimedCase{"delay from the ESC, not the last byte", {{0, "\x1b["}, {20, "1"}, {30, "~"}}, 30,
              {Named(KeyName::kUnnamed), Char('~')}},
    TimedCase{"a second ESC starts afresh", {{0, "\x1b"}, {30, "\x1b"}, {40, "[B"}}, 40,
              {Char(27), Named(KeyName::kDown)}}));

INSTANTIATE_TEST_SUITE_P(SplitCharacters, TimedReadTest, ::testing::Values(
    TimedCase{"UTF-8 in two reads", {{0, "\xc3"}, {2, "\xa9"}}, 2, {Char(130)}},
    TimedCase{"UTF-8 in three reads", {{0, "\xe2"}, {1, "\x96"}, {2, "\x91"}}, 2, {Char(176)}},
    TimedCase{"UTF-8 cut off", {{0, "\xc3"}, {40, "a"}}, 40, {Char('a')}},
    // A slow link parts a character: it is late, never lost.
    TimedCase{"UTF-8 parted by a slow link", {{0, "c\xc3"}, {30, "\xa9" "d"}}, 30, {Char('c'), Char(130), Char('d')}},
    TimedCase{"UTF-8 parted for a minute", {{0, "\xe2\x96"}, {60'000, "\x91"}}, 60'000, {Char(176)}},
    TimedCase{"UTF-8 cut off by a late Esc", {{0, "\xc3"}, {500, "\x1b"}}, 1000, {Char(27)}},
    TimedCase{"literal sequence in two reads", {{0, std::string("\xff\0", 2)}, {1, std::string(1, '\0')}}, 1,
              {Named(KeyName::kBreak)}}));

// ---------------------------------------------------------------------------

TEST(KeyDecoderTest, LoneEscWaitsForTheDelayFromItsArrival) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("\x1b", 100);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), 125);
  EXPECT_EQ(decoder.Next(124), std::nullopt);
  EXPECT_EQ(decoder.Next(125), Char(27));
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, ArrivalTimesDecideNotWhenTheKeyIsAskedFor) {
  // The program was busy: it asks long after the bytes were read.
  KeyDecoder together(kDelay);
  together.Feed("\x1bx", 0);
  EXPECT_EQ(DrainAt(together, 5000), (std::vector<Key>{AltLetter('X')}));

  KeyDecoder apart(kDelay);
  apart.Feed("\x1b", 0);
  apart.Feed("x", 100);
  EXPECT_EQ(DrainAt(apart, 5000), (std::vector<Key>{Char(27), Char('x')}));
}

TEST(KeyDecoderTest, CompleteKeysDoNotWait) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("a\x1b[A", 0);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(DrainAt(decoder, 0), (std::vector<Key>{Char('a'), Named(KeyName::kUp)}));
}

TEST(KeyDecoderTest, DeadlineIsThatOfTheUndecidedBytes) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("q\x1b[1", 40);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), 65);
  EXPECT_EQ(decoder.Next(41), Char('q'));
  EXPECT_EQ(decoder.Next(41), std::nullopt);
  EXPECT_EQ(decoder.Next(65), Named(KeyName::kUnnamed));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, AddedSequencesComeFirst) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("\x1bOd", 0);  // rxvt's Ctrl+Left, unknown to the built-in table
  EXPECT_EQ(decoder.Next(0), Named(KeyName::kUnnamed));

  decoder.AddSequence("\x1bOd", Named(KeyName::kCtrlLeft));
  decoder.AddSequence("\x1b[2~", Named(KeyName::kDelete));  // a terminal's own view wins
  decoder.Feed("\x1bOd\x1b[2~", 10);
  EXPECT_EQ(DrainAt(decoder, 10), (std::vector<Key>{Named(KeyName::kCtrlLeft), Named(KeyName::kDelete)}));
}

TEST(KeyDecoderTest, AddedSequenceWaitsWhileALongerOneCanStillComplete) {
  KeyDecoder decoder(kDelay);
  decoder.AddSequence("\x1b[2~", Named(KeyName::kInsert));
  decoder.AddSequence("\x1b[2~9", F(9));
  decoder.Feed("\x1b[2~", 0);
  EXPECT_EQ(decoder.Next(0), std::nullopt);
  decoder.Feed("9", 5);
  EXPECT_EQ(decoder.Next(5), F(9));
  decoder.Feed("\x1b[2~", 100);
  EXPECT_EQ(decoder.Next(125), Named(KeyName::kInsert));
}

TEST(KeyDecoderTest, AStartedUtf8CharacterSetsNoDeadline) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("\xc3", 0);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), std::nullopt) << "the key read would wake for nothing";
  EXPECT_EQ(decoder.Next(1'000'000), std::nullopt);
  decoder.Feed("\xa9", 1'000'001);
  EXPECT_EQ(decoder.Next(1'000'001), Char(130));
}

TEST(KeyDecoderTest, ClearDropsWhatIsHeld) {
  KeyDecoder decoder(kDelay);
  decoder.Feed("ab\xc3", 0);
  decoder.Clear();
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("\xa9" "z", 1);
  EXPECT_EQ(DrainAt(decoder, 1), (std::vector<Key>{Char('z')})) << "a continuation byte alone gives nothing";
}

// The default delay keeps a key whose bytes a busy link parted by 30 ms, and
// still tells a typed Esc from the key typed after it.
TEST(KeyDecoderTest, DefaultDelaySurvivesALinkThatPartsAKey) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.EscDelayMs(), 100);
  decoder.Feed("\x1b[1;", 0);
  decoder.Feed("5D", 30);
  EXPECT_EQ(DrainAt(decoder, 30), (std::vector<Key>{Named(KeyName::kCtrlLeft)}));
  decoder.Feed("\x1b", 1000);
  EXPECT_EQ(decoder.Deadline(), 1100);
  decoder.Feed("x", 1150);
  EXPECT_EQ(DrainAt(decoder, 1150), (std::vector<Key>{Char(27), Char('x')}));
}

struct DelaySetting {
  const char* value;  // nullptr: ESCDELAY unset
  std::int64_t delayMs;
};

void PrintTo(const DelaySetting& c, std::ostream* os) { *os << (c.value ? c.value : "(unset)"); }

class EscDelaySettingTest : public ::testing::TestWithParam<DelaySetting> {};

TEST_P(EscDelaySettingTest, IsReadAsNcursesReadsIt) {
  EXPECT_EQ(EscDelayFromSetting(GetParam().value), GetParam().delayMs);
}

INSTANTIATE_TEST_SUITE_P(Values, EscDelaySettingTest, ::testing::Values(
    DelaySetting{nullptr, 100}, DelaySetting{"", 100}, DelaySetting{"250", 250}, DelaySetting{"1000", 1000},
    DelaySetting{"0", 0}, DelaySetting{"0x20", 32}, DelaySetting{"010", 8}, DelaySetting{"-5", 100},
    DelaySetting{"12ms", 100}, DelaySetting{"fast", 100}, DelaySetting{" 50", 50},
    DelaySetting{"99999999999", 100}));

TEST(KeyDecoderTest, NoDelayStillTakesTheBytesOfOneReadAsOneKey) {
  KeyDecoder decoder(EscDelayFromSetting("0"));
  decoder.Feed("\x1b[A\x1b", 0);
  EXPECT_EQ(DrainAt(decoder, 0), (std::vector<Key>{Named(KeyName::kUp)}));
  decoder.Feed("x", 1);
  EXPECT_EQ(DrainAt(decoder, 1), (std::vector<Key>{Char(27), Char('x')}));
}

TEST(KeyDecoderTest, LargeReadsDecodeInOrder) {
  // A paste of many keys in one read, and then more.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "ab\x1b[Dé";
  KeyDecoder decoder(kDelay);
  decoder.Feed(text, 0);
  decoder.Feed("z", 1);
  const std::vector<Key> keys = DrainAt(decoder, 1);
  ASSERT_EQ(keys.size(), 3000u * 4 + 1);
  EXPECT_EQ(keys[4 * 2999 + 2], Named(KeyName::kLeft));
  EXPECT_EQ(keys[4 * 2999 + 3], Char(130));
  EXPECT_EQ(keys.back(), Char('z'));
}

}  // namespace
}  // namespace korvan
