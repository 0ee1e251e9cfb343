#pragma once
// Screen pieces every working screen shares: the header band on rows 1 and 2,
// the prompt row, boxes of coloured spaces, one-key answers and the pause.

#include "console/console.h"
#include "console/text.h"

namespace korvan {

inline constexpr int kPromptRow = 22;

// Date white on red in columns 1-10, title white on blue in 33-52, row 2 of
// shaded blocks. Starts at row 1, column 1; leaves row 3, column 1, 15 on 0.
void HeaderBand(Console& console);

// `rows` rows of `width` spaces from column `left` in `foreground` on
// `background`, starting on the cursor's row, which must be at column 1.
void ScreenBox(TextScreen& screen, int rows, int width, int left, int foreground, int background);

// The answer a key of a single-key read gives to a Y/N question: Y or y,
// N or n, or neither; the key's text is compared exactly.
enum class Answer { kYes, kNo, kOther };
Answer YesNoAnswer(const Text& key);

// The time of day in seconds since midnight, single precision.
float ClockSeconds(Clock& clock);

// Waits 4 seconds by the clock, also across midnight; reads no key.
void Pause(Console& console);

}  // namespace korvan
