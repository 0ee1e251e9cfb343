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
  console.host.keys.NextKey();
  screen.EndLine();
  console.Present();
}

}  // namespace korvan
