#pragma once
// The tables behind the key decoder: which PC key a terminal's key gives, for
// the control characters, the final bytes and numbers of CSI and SS3
// sequences, the modifier parameter of xterm's "CSI 1;m X" forms, and the few
// sequences matched byte for byte. Pure data and lookups; no I/O.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/key.h"

namespace korvan {

// A key of the terminal's keyboard that reaches us as an escape sequence.
enum class TerminalKey : std::uint8_t {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown,
  kBegin,        // keypad 5 without Num Lock
  kBackTab,      // Shift+Tab
  kKeypadEnter,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// The shift keys held, as the bits of xterm's modifier parameter less one
// (CSI 1;2D is Shift, 1;3D Alt, 1;5D Ctrl). Higher bits (Meta, Super, the
// lock keys of the kitty protocol) are dropped: the PC has no such keys.
struct ShiftBits {
  static constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
  int bits = 0;
  // From the parameter as sent; 0 or 1 (and a missing one) mean none held.
  static ShiftBits FromParameter(long parameter) {
    return ShiftBits{parameter >= 1 ? static_cast<int>((parameter - 1) & 7) : 0};
  }
  bool Alt() const { return (bits & kAlt) != 0; }
  bool Ctrl() const { return (bits & kCtrl) != 0; }
  bool Shift() const { return (bits & kShift) != 0; }
};

// What the PC gives for a terminal key with the shift keys held. As the PC
// keyboard BIOS does, Alt is tested before Ctrl and Ctrl before Shift, so
// Ctrl+Shift+F5 is Ctrl+F5. Shift with a cursor key is the key alone;
// combinations the PC gives no named code for (Ctrl+Up, Alt+Home ...) are
// KeyName::kUnnamed, which the entries ignore.
Key PcKey(TerminalKey key, ShiftBits shift);

// The control characters 0-31 and DEL as keys: NUL is Ctrl+2 (also Ctrl+@ and
// Ctrl+Space on xterm); DEL is Backspace, as most terminals send it for that
// key; BS stays Backspace, since it is also Ctrl+H.
Key ControlCharacterKey(std::uint8_t byte);

// The key of a character reported with shift keys held (CSI code;m u, and
// xterm's modifyOtherKeys form CSI 27;m;code ~), the character as a Unicode
// code point: Alt with a letter or a top-row key, Ctrl with a letter or
// with the keys that give a control code on the PC, Ctrl+Enter 10,
// Ctrl+Backspace 127. Nothing when the character has no code page 437 code.
// Also the kitty protocol's Print Screen and Pause: Ctrl+Pause is Break.
std::optional<Key> CharacterKey(char32_t character, ShiftBits shift);

// Alt with a plain character (ESC followed by it): Alt with a letter or a
// top-row digit, '-' or '='; any other is a key with no meaning here.
Key AltKey(char character);

// The key of "CSI [params] final" for a final letter (A-D, E, F, G, H, P-S, Z).
std::optional<TerminalKey> CsiFinalKey(char final);
// The key of "SS3 final": the CSI letters and keypad Enter (M).
std::optional<TerminalKey> Ss3FinalKey(char final);
// The character of the keypad in application mode (SS3 j-y, X).
std::optional<std::uint8_t> Ss3KeypadCharacter(char final);

// The key of "CSI number ~" with the shift keys the number itself implies
// (on the Linux console and rxvt Shift+F3 to Shift+F10 arrive as F13-F20).
struct TildeKey {
  TerminalKey key;
  ShiftBits implied;
};
std::optional<TildeKey> CsiTildeKey(long number);

// Sequences matched byte for byte, before the CSI and SS3 grammar is tried.
struct LiteralSequence {
  std::string_view bytes;
  Key key;
};
std::span<const LiteralSequence> BuiltInSequences();

// The terminfo capabilities whose strings name a key the same way on every
// terminal, with that key: for KeyDecoder::AddSequence from tigetstr(name).
// The numbered function keys past kf12 are left out, since terminals differ
// in what they mean (Shift+F1 on xterm, Shift+F3 on the Linux console).
struct TerminfoKey {
  const char* capability;
  Key key;
};
std::span<const TerminfoKey> TerminfoKeys();

}  // namespace korvan
