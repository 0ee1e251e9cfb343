#include "console/line_entry.h"

#include "console/line_editor.h"

namespace korvan {

Text LineEntry(Console& console) {
  Text text = LineEditor(console);
  console.screen.EndLine();
  return text;
}

}  // namespace korvan
