#include "pieces/screen_pieces.h"

#include <algorithm>
#include <cmath>

#include "console/palette.h"
#include "console/text_screen.h"

namespace korvan {

void HeaderBand(Console& console) {
  TextScreen& screen = console.screen;
  screen.SetColours(kWhite, kRed);
  screen.WriteLine(DateText(console.host.clock.Today()));
  screen.PlaceCursor(1, 33);
  screen.SetColours(kWhite, kBlue);
  screen.WriteLine(" Korvan Program v1.8");
  screen.SetColours(kWhite, kBlack);
  screen.WriteLine(RepeatChar(80, 177));
}

void ScreenBox(TextScreen& screen, int rows, int width, int left, int foreground, int background) {
  for (int r = 0; r < rows; ++r) {
    screen.SetColours(kWhite, kBlack);
    screen.MoveToColumn(left);
    screen.SetColours(foreground, background);
    screen.WriteLine(RepeatChar(width, ' '));
    screen.SetColours(kWhite, kBlack);
  }
}

Answer YesNoAnswer(const Text& key) {
  if (key == "Y" || key == "y") return Answer::kYes;
  if (key == "N" || key == "n") return Answer::kNo;
  return Answer::kOther;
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
    // Asleep until the reading should reach the end rather than woken every
    // hundredth: the clock is read again on waking, so the end stays where
    // the readings put it, and a program waiting costs no CPU. At least a
    // hundredth, the clock's step, so a reading just short of the end
    // does not spin.
    const float left = start + 4.0f - now;
    clock.Sleep(std::max(10, static_cast<int>(std::ceil(left * 1000.0f))));
  }
}

}  // namespace korvan
