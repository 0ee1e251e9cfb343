#pragma once
// What the program must give back of the terminal: its modes, and the
// strings xterm-256color has for the modes it takes (terminfo smcup, smkx,
// Ss, Cs) and for giving them back (rmcup, rmkx, Se, Cr).

#include <termios.h>

#include <cstring>
#include <string>

#include "tests/support/pty_terminal.h"

namespace korvan::testing {

inline constexpr const char kAlternateScreenOn[] = "\x1b[?1049h";
inline constexpr const char kAlternateScreenOff[] = "\x1b[?1049l";
inline constexpr const char kKeypadOn[] = "\x1b[?1h\x1b=";
inline constexpr const char kKeypadOff[] = "\x1b[?1l\x1b>";
inline constexpr const char kUnderlineCursor[] = "\x1b[3 q";
inline constexpr const char kCursorShapeReset[] = "\x1b[2 q";
// Cs with the colour after it, and Cr.
inline constexpr const char kCursorColourSet[] = "\x1b]12;";
inline constexpr const char kCursorColourReset[] = "\x1b]112\x07";

// What differs between the terminal's modes now and as the program found
// them, in words; empty when they are the same.
inline std::string ModeChanges(const PtyTerminal& terminal) {
  const struct termios now = terminal.Modes();
  const struct termios& was = terminal.InitialModes();
  std::string report;
  struct Flag {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t bit;
  };
  const Flag flags[] = {
      {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
      {"ISIG", &termios::c_lflag, ISIG},     {"IEXTEN", &termios::c_lflag, IEXTEN},
      {"IXON", &termios::c_iflag, IXON},     {"ICRNL", &termios::c_iflag, ICRNL},
      {"OPOST", &termios::c_oflag, OPOST},   {"ONLCR", &termios::c_oflag, ONLCR},
  };
  for (const Flag& flag : flags) {
    const bool before = (was.*flag.field & flag.bit) != 0;
    const bool after = (now.*flag.field & flag.bit) != 0;
    if (before != after) report += std::string(flag.name) + (after ? " on" : " off") + "; ";
  }
  // Anything else that changed (other flags, the control characters).
  if (report.empty() && (now.c_iflag != was.c_iflag || now.c_oflag != was.c_oflag || now.c_lflag != was.c_lflag ||
                         now.c_cflag != was.c_cflag || std::memcmp(now.c_cc, was.c_cc, sizeof now.c_cc) != 0)) {
    report = "other mode bits or control characters differ";
  }
  return report;
}

}  // namespace korvan::testing
