#include "console/single_key_read.h"

#include "console/key_reading.h"
#include "console/line_editor.h"

namespace korvan {

// Ctrl+C and Ctrl+Break are ordinary keys here: 3 and 0.
Text SingleKeyRead(Console& console) {
  for (;;) {
    const Key key = WaitForKey(console, CursorShape::kHidden, KeyReader::kSingleKeyRead);
    // A key the line editor ignores is not taken: the read goes on waiting.
    if (ClassifyKey(key) == EditKey::kIgnored) continue;
    return Text(1, key.IsCharacter() ? static_cast<char>(key.code) : '\0');
  }
}

}  // namespace korvan
