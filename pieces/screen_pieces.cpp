#include "pieces/screen_pieces.h"

#include "console/text_screen.h"

namespace korvan {

void HeaderBand(Console& console) {
  TextScreen& screen = console.screen;
  screen.SetColours(15, 4);
  screen.WriteLine(DateText(console.host.clock.Today()));
  screen.PlaceCursor(1, 33);
  screen.SetColours(15, 1);
  screen.WriteLine(" Korvan Program v1.8");
  screen.SetColours(15, 0);
  screen.WriteLine(RepeatChar(80, 177));
}

void ScreenBox(TextScreen& screen, int rows, int width, int left, int foreground, int background) {
  for (int r = 0; r < rows; ++r) {
    screen.SetColours(15, 0);
    screen.MoveToColumn(left);
    screen.SetColours(foreground, background);
    screen.WriteLine(RepeatChar(width, ' '));
    screen.SetColours(15, 0);
  }
}

float ClockSeconds(Clock& clock) {
  const TimeOfDay t = clock.Now();
  return static_cast<float>((t.hours * 60 + t.minutes) * 60 + t.seconds) + static_cast<float>(t.hundredths) / 100.0f;
}

void Pause(Console& console) {
  console.screen.SetCursorShape(CursorShape::kHidden);
  console.Present();
  Clock& clock = console.host.clock;
  const float start = ClockSeconds(clock);
  for (;;) {
    float now = ClockSeconds(clock);
    // A reading below the start means the clock has passed midnight.
    if (now < start) now += 86400.0f;
    if (now >= start + 4.0f) return;
    clock.Sleep(10);
  }
}

}  // namespace korvan
