#include "host/terminal/key_table.h"

#include <array>

#include "console/text.h"
#include "codepage/cp437.h"

namespace korvan {
namespace {

constexpr Key kUnnamed = Key::Named(KeyName::kUnnamed);

// What the PC gives for each terminal key alone, with Shift, with Ctrl and
// with Alt (the first of them held, in the BIOS's order Alt, Ctrl, Shift).
struct PcKeys {
  Key plain, shift, ctrl, alt;
};

constexpr PcKeys Cursor(KeyName name, KeyName withCtrl) {
  return {Key::Named(name), Key::Named(name), Key::Named(withCtrl), kUnnamed};
}

constexpr PcKeys FunctionKey(int number) {
  return {Key::Function(number), Key::Function(number, KeyModifier::kShift),
          Key::Function(number, KeyModifier::kCtrl), Key::Function(number, KeyModifier::kAlt)};
}

// Indexed by TerminalKey.
constexpr std::array<PcKeys, 25> kPcKeys = {{
    Cursor(KeyName::kUp, KeyName::kUnnamed),
    Cursor(KeyName::kDown, KeyName::kUnnamed),
    Cursor(KeyName::kRight, KeyName::kCtrlRight),
    Cursor(KeyName::kLeft, KeyName::kCtrlLeft),
    Cursor(KeyName::kHome, KeyName::kCtrlHome),
    Cursor(KeyName::kEnd, KeyName::kCtrlEnd),
    Cursor(KeyName::kInsert, KeyName::kUnnamed),
    Cursor(KeyName::kDelete, KeyName::kUnnamed),
    Cursor(KeyName::kPageUp, KeyName::kCtrlPageUp),
    Cursor(KeyName::kPageDown, KeyName::kCtrlPageDown),
    {kUnnamed, kUnnamed, kUnnamed, kUnnamed},  // keypad 5 gives no code at all
    {Key::Named(KeyName::kShiftTab), Key::Named(KeyName::kShiftTab), kUnnamed, kUnnamed},
    {Key::Character(13), Key::Character(13), Key::Character(10), kUnnamed},  // as the main Enter
    FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4), FunctionKey(5), FunctionKey(6),
    FunctionKey(7), FunctionKey(8), FunctionKey(9), FunctionKey(10), FunctionKey(11), FunctionKey(12),
}};

struct FinalEntry {
  char final;
  TerminalKey key;
};

// xterm, VTE, tmux and screen: CSI A-D and H/F (SS3 in application cursor
// mode), CSI 1;m P-S for modified F1-F4. CSI E (SS3 E in application mode)
// is keypad 5 on xterm and VTE, CSI G on the Linux console.
constexpr std::array<FinalEntry, 13> kCsiFinals = {{
    {'A', TerminalKey::kUp},    {'B', TerminalKey::kDown},  {'C', TerminalKey::kRight},
    {'D', TerminalKey::kLeft},  {'E', TerminalKey::kBegin}, {'F', TerminalKey::kEnd},
    {'G', TerminalKey::kBegin}, {'H', TerminalKey::kHome},  {'P', TerminalKey::kF1},
    {'Q', TerminalKey::kF2},    {'R', TerminalKey::kF3},    {'S', TerminalKey::kF4},
    {'Z', TerminalKey::kBackTab},
}};

constexpr std::array<FinalEntry, 12> kSs3Finals = {{
    {'A', TerminalKey::kUp},    {'B', TerminalKey::kDown},  {'C', TerminalKey::kRight},
    {'D', TerminalKey::kLeft},  {'E', TerminalKey::kBegin}, {'F', TerminalKey::kEnd},
    {'H', TerminalKey::kHome},  {'M', TerminalKey::kKeypadEnter},
    {'P', TerminalKey::kF1},    {'Q', TerminalKey::kF2},    {'R', TerminalKey::kF3},
    {'S', TerminalKey::kF4},
}};

// The keypad in application mode (DECKPAM), as xterm and VTE send it.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=";

struct TildeEntry {
  long number;
  TerminalKey key;
  int impliedBits;
};

// The VT220 numbers: 1/7 Home and 4/8 End (the Linux console, rxvt, screen),
// 11-14 F1-F4 (rxvt, PuTTY), and 25-34 the F13-F20 that the Linux console and
// rxvt send for Shift+F3 to Shift+F10.
constexpr std::array<TildeEntry, 28> kTildes = {{
    {1, TerminalKey::kHome, 0},      {2, TerminalKey::kInsert, 0},   {3, TerminalKey::kDelete, 0},
    {4, TerminalKey::kEnd, 0},       {5, TerminalKey::kPageUp, 0},   {6, TerminalKey::kPageDown, 0},
    {7, TerminalKey::kHome, 0},      {8, TerminalKey::kEnd, 0},      {11, TerminalKey::kF1, 0},
    {12, TerminalKey::kF2, 0},       {13, TerminalKey::kF3, 0},      {14, TerminalKey::kF4, 0},
    {15, TerminalKey::kF5, 0},       {17, TerminalKey::kF6, 0},      {18, TerminalKey::kF7, 0},
    {19, TerminalKey::kF8, 0},       {20, TerminalKey::kF9, 0},      {21, TerminalKey::kF10, 0},
    {23, TerminalKey::kF11, 0},      {24, TerminalKey::kF12, 0},
    {25, TerminalKey::kF3, ShiftBits::kShift}, {26, TerminalKey::kF4, ShiftBits::kShift},
    {28, TerminalKey::kF5, ShiftBits::kShift}, {29, TerminalKey::kF6, ShiftBits::kShift},
    {31, TerminalKey::kF7, ShiftBits::kShift}, {32, TerminalKey::kF8, ShiftBits::kShift},
    {33, TerminalKey::kF9, ShiftBits::kShift}, {34, TerminalKey::kF10, ShiftBits::kShift},
}};

// The codes the PC gives for Ctrl with a key that is not a letter.
struct CtrlEntry {
  char32_t character;
  Key key;
};
constexpr std::array<CtrlEntry, 13> kCtrlCharacters = {{
    {U'2', Key::Named(KeyName::kCtrl2)}, {U'@', Key::Named(KeyName::kCtrl2)},
    {U' ', Key::Character(32)},          {U'6', Key::Character(30)},
    {U'^', Key::Character(30)},          {U'-', Key::Character(31)},
    {U'_', Key::Character(31)},          {U'[', Key::Character(27)},
    {U'\\', Key::Character(28)},         {U']', Key::Character(29)},
    {U'\r', Key::Character(10)},         {U'\x1b', Key::Character(27)},
    {U'\x7f', Key::Character(127)},  // Ctrl+Backspace; BS is matched to DEL first
}};

// The kitty keyboard protocol's codes for keys that have no legacy sequence.
constexpr char32_t kKittyPrintScreen = 57361;
constexpr char32_t kKittyPause = 57362;

// Linux console F1-F5 (TERM=linux kf1-kf5). A break condition on the line,
// which the Linux console sends for Ctrl+Pause, reads as FF 00 00 when the
// terminal is set with PARMRK and neither IGNBRK nor BRKINT; a lone FF is
// then doubled, and is not valid UTF-8 anyway.
constexpr std::array<LiteralSequence, 6> kLiterals = {{
    {"\x1b[[A", Key::Function(1)},
    {"\x1b[[B", Key::Function(2)},
    {"\x1b[[C", Key::Function(3)},
    {"\x1b[[D", Key::Function(4)},
    {"\x1b[[E", Key::Function(5)},
    {std::string_view("\xff\x00\x00", 3), Key::Named(KeyName::kBreak)},
}};

constexpr std::array<TerminfoKey, 31> kTerminfoKeys = {{
    {"kcuu1", Key::Named(KeyName::kUp)},
    {"kcud1", Key::Named(KeyName::kDown)},
    {"kcuf1", Key::Named(KeyName::kRight)},
    {"kcub1", Key::Named(KeyName::kLeft)},
    {"khome", Key::Named(KeyName::kHome)},
    {"kend", Key::Named(KeyName::kEnd)},
    {"kich1", Key::Named(KeyName::kInsert)},
    {"kdch1", Key::Named(KeyName::kDelete)},
    {"kpp", Key::Named(KeyName::kPageUp)},
    {"knp", Key::Named(KeyName::kPageDown)},
    {"kcbt", Key::Named(KeyName::kShiftTab)},
    {"kent", Key::Character(13)},
    {"kb2", Key::Named(KeyName::kUnnamed)},
    {"kLFT5", Key::Named(KeyName::kCtrlLeft)},
    {"kRIT5", Key::Named(KeyName::kCtrlRight)},
    {"kHOM5", Key::Named(KeyName::kCtrlHome)},
    {"kEND5", Key::Named(KeyName::kCtrlEnd)},
    {"kPRV5", Key::Named(KeyName::kCtrlPageUp)},
    {"kNXT5", Key::Named(KeyName::kCtrlPageDown)},
    {"kf1", Key::Function(1)},
    {"kf2", Key::Function(2)},
    {"kf3", Key::Function(3)},
    {"kf4", Key::Function(4)},
    {"kf5", Key::Function(5)},
    {"kf6", Key::Function(6)},
    {"kf7", Key::Function(7)},
    {"kf8", Key::Function(8)},
    {"kf9", Key::Function(9)},
    {"kf10", Key::Function(10)},
    {"kf11", Key::Function(11)},
    {"kf12", Key::Function(12)},
}};

constexpr bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool IsTopRowKey(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'-' || c == U'='; }

std::optional<TerminalKey> FindFinal(std::span<const FinalEntry> table, char final) {
  for (const FinalEntry& entry : table)
    if (entry.final == final) return entry.key;
  return std::nullopt;
}

}  // namespace

Key PcKey(TerminalKey key, ShiftBits shift) {
  const PcKeys& keys = kPcKeys[static_cast<std::size_t>(key)];
  if (shift.Alt()) return keys.alt;
  if (shift.Ctrl()) return keys.ctrl;
  if (shift.Shift()) return keys.shift;
  return keys.plain;
}

Key ControlCharacterKey(std::uint8_t byte) {
  if (byte == 0) return Key::Named(KeyName::kCtrl2);
  if (byte == 0x7F) return Key::Character(8);
  return Key::Character(byte);
}

std::optional<Key> CharacterKey(char32_t character, ShiftBits shift) {
  if (character == kKittyPrintScreen)
    return shift.Ctrl() && !shift.Alt() ? Key::Named(KeyName::kCtrlPrintScreen) : kUnnamed;
  if (character == kKittyPause) return shift.Ctrl() && !shift.Alt() ? Key::Named(KeyName::kBreak) : kUnnamed;
  // The rest of the private-use area is the kitty protocol's other keys
  // (lock keys, keypad, media): nothing the PC gives a code for.
  if (character >= 0xE000 && character <= 0xF8FF) return kUnnamed;
  // Backspace comes as DEL from most terminals and as BS from some.
  if (character == U'\b') character = U'\x7f';
  if (shift.Alt()) return character < 0x80 ? AltKey(static_cast<char>(character)) : kUnnamed;
  if (shift.Ctrl()) {
    if (IsLetter(character)) return Key::Character(static_cast<std::uint8_t>(AsciiUpper(character) - U'@'));
    for (const CtrlEntry& entry : kCtrlCharacters)
      if (entry.character == character) return entry.key;
    return kUnnamed;
  }
  if (shift.Shift()) {
    if (character == U'\t') return Key::Named(KeyName::kShiftTab);
    character = AsciiUpper(character);
  }
  if (character < 0x20 || character == 0x7F) return ControlCharacterKey(static_cast<std::uint8_t>(character));
  if (const auto code = UnicodeToCp437(character)) return Key::Character(*code);
  return std::nullopt;
}

Key AltKey(char character) {
  const auto c = static_cast<char32_t>(static_cast<unsigned char>(character));
  if (IsLetter(c)) return Key{KeyName::kAltLetter, static_cast<std::uint8_t>(AsciiUpper(c)), KeyModifier::kNone};
  if (IsTopRowKey(c)) return Key{KeyName::kAltDigit, static_cast<std::uint8_t>(c), KeyModifier::kNone};
  return kUnnamed;
}

std::optional<TerminalKey> CsiFinalKey(char final) { return FindFinal(kCsiFinals, final); }

std::optional<TerminalKey> Ss3FinalKey(char final) { return FindFinal(kSs3Finals, final); }

std::optional<std::uint8_t> Ss3KeypadCharacter(char final) {
  const std::size_t at = kKeypadFinals.find(final);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint8_t>(kKeypadCharacters[at]);
}

std::optional<TildeKey> CsiTildeKey(long number) {
  for (const TildeEntry& entry : kTildes)
    if (entry.number == number) return TildeKey{entry.key, ShiftBits{entry.impliedBits}};
  return std::nullopt;
}

std::span<const LiteralSequence> BuiltInSequences() { return kLiterals; }

std::span<const TerminfoKey> TerminfoKeys() { return kTerminfoKeys; }

}  // namespace korvan
