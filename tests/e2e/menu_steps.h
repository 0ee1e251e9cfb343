#pragma once
// Steps the end-to-end runs share: waiting for the main menu, and typing
// Ann Lee's label and printing copies of it.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace korvan::testing {

// The title's four seconds and a slow machine's start.
inline constexpr auto kMenuTimeout = 15s;

// The menu's prompt is up and the program waits for its selection.
inline bool WaitForMenu(PtyTerminal& terminal) {
  if (!terminal.WaitForText(22, 20, "Enter Selection --> ", kMenuTimeout)) return false;
  terminal.Settle();
  return true;
}

// Choice 1 with Ann Lee's three lines, correct, not saved.
inline const std::string kAnnLeeKeys = "1\rAnn Lee\r4 Elm Road\rOakdale, OH\r\r\rYN";

// Types Ann Lee's label and prints `copies`, the printer ready at once.
inline void PrintCopies(PtyTerminal& terminal, int copies) {
  terminal.Send(kAnnLeeKeys);
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Print how many? ")) << terminal.ScreenText();
  terminal.Send(std::to_string(copies) + "\r");
  ASSERT_TRUE(terminal.WaitForText(22, 20, " Press any key when the printer is ready. ")) << terminal.ScreenText();
  terminal.Send(" ");
}

}  // namespace korvan::testing
