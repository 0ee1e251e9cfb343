#pragma once
// Key scripts written as text for tables of cases: plain characters are
// typed as they stand, and braces name the other keys:
//   {Enter} {Bksp} {Del} {Left} {Right} {Up} {Down} {Home} {End} {PgUp} {PgDn}
//   {Ins} {Tab} {Esc} {CtrlLeft} {CtrlRight} {CtrlHome} {CtrlEnd} {ShiftTab}
//   {Break} {Unnamed} {F1}..{F12} {ShiftF1} {AltX} {^X} (Ctrl with a letter)
//   {#n} (the character of code n)
// so that a failing case reads as the keys that were pressed.

#include <string_view>

#include "console/key.h"
#include "tests/support/fake_host.h"

namespace korvan::testing {

// Appends the keys of the script; an unknown name fails the test.
void Script(ScriptedKeys& keys, std::string_view script);

}  // namespace korvan::testing
