#pragma once
// A keystroke as the PC keyboard gives it: either a character code (letters,
// digits, Ctrl with a letter, Enter 13, Esc 27 ...) or a named key that gives
// no character (arrows, function keys, Alt with a letter ...).

#include <cstdint>

namespace korvan {

enum class KeyName : std::uint8_t {
  kCharacter,  // `code` holds the character 0-255
  kUp, kDown, kLeft, kRight,
  kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kCtrlLeft, kCtrlRight, kCtrlHome, kCtrlEnd, kCtrlPageUp, kCtrlPageDown,
  kShiftTab, kCtrlPrintScreen, kCtrl2,
  kFunction,   // `code` holds 1-12, `modifier` the shift key held with it
  kAltLetter,  // `code` holds the upper-case letter
  kAltDigit,   // `code` holds the digit character, or '-' and '=' of the top row
  kBreak,      // Ctrl+Break
  kUnnamed,    // a key that gives no character and has no meaning here (keypad 5)
};

enum class KeyModifier : std::uint8_t { kNone, kShift, kCtrl, kAlt };

struct Key {
  KeyName name = KeyName::kCharacter;
  std::uint8_t code = 0;
  KeyModifier modifier = KeyModifier::kNone;

  static constexpr Key Character(std::uint8_t c) { return Key{KeyName::kCharacter, c, KeyModifier::kNone}; }
  static constexpr Key Named(KeyName n) { return Key{n, 0, KeyModifier::kNone}; }
  static constexpr Key Function(int number, KeyModifier m = KeyModifier::kNone) {
    return Key{KeyName::kFunction, static_cast<std::uint8_t>(number), m};
  }

  bool IsCharacter() const { return name == KeyName::kCharacter; }
  bool IsCharacter(std::uint8_t c) const { return name == KeyName::kCharacter && code == c; }
  friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace korvan
