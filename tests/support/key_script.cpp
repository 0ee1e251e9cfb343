#include "tests/support/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace korvan::testing {
namespace {

constexpr std::pair<std::string_view, KeyName> kNamedKeys[] = {
    {"Left", KeyName::kLeft},          {"Right", KeyName::kRight},
    {"Up", KeyName::kUp},              {"Down", KeyName::kDown},
    {"Home", KeyName::kHome},          {"End", KeyName::kEnd},
    {"PgUp", KeyName::kPageUp},        {"PgDn", KeyName::kPageDown},
    {"Ins", KeyName::kInsert},         {"Del", KeyName::kDelete},
    {"CtrlLeft", KeyName::kCtrlLeft},  {"CtrlRight", KeyName::kCtrlRight},
    {"CtrlHome", KeyName::kCtrlHome},  {"CtrlEnd", KeyName::kCtrlEnd},
    {"CtrlPgUp", KeyName::kCtrlPageUp}, {"CtrlPgDn", KeyName::kCtrlPageDown},
    {"ShiftTab", KeyName::kShiftTab},  {"CtrlPrtSc", KeyName::kCtrlPrintScreen},
    {"Ctrl2", KeyName::kCtrl2},        {"Break", KeyName::kBreak},
    {"Unnamed", KeyName::kUnnamed},
};

constexpr std::pair<std::string_view, std::uint8_t> kCharacterKeys[] = {
    {"Enter", 13}, {"Bksp", 8}, {"Tab", 9}, {"Esc", 27},
};

bool FunctionKey(std::string_view name, KeyModifier modifier, ScriptedKeys& keys) {
  if (name.size() < 2 || name[0] != 'F') return false;
  const int number = std::stoi(std::string(name.substr(1)));
  keys.Press(Key::Function(number, modifier));
  return true;
}

void PressNamed(ScriptedKeys& keys, std::string_view name) {
  for (const auto& [text, keyName] : kNamedKeys)
    if (name == text) return void(keys.Press(keyName));
  for (const auto& [text, code] : kCharacterKeys)
    if (name == text) return void(keys.Press(Key::Character(code)));
  if (name.size() == 2 && name[0] == '^') return void(keys.Press(Key::Character(static_cast<std::uint8_t>(name[1] & 0x1F))));
  if (name.size() > 1 && name[0] == '#') return void(keys.Press(Key::Character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))))));
  if (name.size() == 4 && name.substr(0, 3) == "Alt")
    return void(keys.Press(Key{KeyName::kAltLetter, static_cast<std::uint8_t>(name[3]), KeyModifier::kNone}));
  if (FunctionKey(name, KeyModifier::kNone, keys)) return;
  if (name.substr(0, 5) == "Shift" && FunctionKey(name.substr(5), KeyModifier::kShift, keys)) return;
  if (name.substr(0, 4) == "Ctrl" && FunctionKey(name.substr(4), KeyModifier::kCtrl, keys)) return;
  ADD_FAILURE() << "unknown key name {" << name << "} in a key script";
}

}  // namespace

void Script(ScriptedKeys& keys, std::string_view script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      keys.Type(std::string(1, script[i]));
      continue;
    }
    const std::size_t close = script.find('}', i);
    if (close == std::string_view::npos) {
      ADD_FAILURE() << "unclosed key name in the key script " << script;
      return;
    }
    PressNamed(keys, script.substr(i + 1, close - i - 1));
    i = close;
  }
}

}  // namespace korvan::testing
