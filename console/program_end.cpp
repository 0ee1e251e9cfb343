#include "console/program_end.h"

#include <cstdio>

namespace korvan {

void WriteFatalReport(TextScreen& screen, const RunTimeError& error) {
  char place[16];
  std::snprintf(place, sizeof place, "%04X:%04X", error.segment, error.offset);
  screen.EndLine();
  screen.WriteText(Text(ErrorMessage(error.number)));
  for (const char* piece : {" in ", "line ", "No line number in ", "module ", "KORVAN  ", " at address "})
    screen.WriteText(piece);
  screen.WriteText(place);
  screen.EndLine();
}

void WaitForKeyAtEnd(Console& console) {
  TextScreen& screen = console.screen;
  screen.EndLine();
  screen.WriteText("Hit any key to return to system");
  screen.SetCursorShape(CursorShape::kHidden);
  console.Present();
  console.host.clock.Sleep(250);
  // Keys typed while the report was written do not count as the answer.
  console.host.keys.DiscardTypeAhead();
  const KeyEvent answer = console.host.keys.NextKey();
  // A request to end the program (a hang-up, SIGTERM) is no key: the end
  // under way goes on with its status, as when it comes during the delay.
  if (answer.kind == KeyEvent::Kind::kTerminate) throw ProgramEnd{false, 128 + answer.signal};
  screen.EndLine();
  console.Present();
}

}  // namespace korvan
