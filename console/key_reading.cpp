#include "console/key_reading.h"

#include "console/end_report.h"
#include "console/run_time_error.h"

namespace korvan {

Key WaitForKey(Console& console, CursorShape shape, KeyReader reader) {
  console.screen.SetCursorShape(shape);
  console.Present();
  const KeyEvent event = console.host.keys.NextKey();
  console.screen.SetCursorShape(CursorShape::kHidden);
  return KeyOf(console, event, reader);
}

Key KeyOf(Console& console, const KeyEvent& event, KeyReader reader) {
  if (event.kind == KeyEvent::Kind::kKey) return event.key;
  const bool metBefore = console.inputEnded;
  console.inputEnded = true;
  if (reader == KeyReader::kLineEditor && !metBefore) Raise(kInputPastEndOfFile);
  EndProgram(false);
}

}  // namespace korvan
