#pragma once
// What the end-to-end runs share: how the built program is started, waiting
// for the main menu, and typing Ann Lee's label and printing copies of it.

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace korvan::testing {

// The built program (KORVAN_BINARY) as a run starts it: in `directory` (a
// fresh temporary one when empty), with `environment` added to the small
// one of every run.
inline RunOptions Korvan(const std::filesystem::path& directory = {}, std::map<std::string, std::string> environment = {}) {
  RunOptions options;
  options.binary = KORVAN_BINARY;
  options.directory = directory.string();
  options.environment = std::move(environment);
  return options;
}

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
