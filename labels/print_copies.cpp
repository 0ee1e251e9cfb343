#include "labels/print_copies.h"

#include "console/keyboard_entry.h"
#include "console/palette.h"
#include "pieces/screen_pieces.h"

namespace korvan {

void PrinterReadyPrompt(Console& console) {
  TextScreen& screen = console.screen;
  screen.PlaceCursor(kPromptRow, 20);
  screen.SetColours(kWhite, kMagenta);
  screen.WriteText(" Press any key when the printer is ");
  screen.WriteLine("ready. ");
  screen.SetColours(kWhite, kBlack);
  SingleKeyRead(console);
}

void SendLabel(Console& console, const LabelRecord& label) {
  // The five lines and the empty one in one write; the lines are not copied.
  console.printer.SendLines(label, 1);
}

ScreenId PrintCopies(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  screen.PlaceCursor(kPromptRow, 1);
  screen.SetColours(kWhite, kBlack);
  screen.WriteLine(RepeatChar(80, ' '));
  screen.PlaceCursor(kPromptRow, 20);
  screen.SetColours(kWhite, kRed);
  screen.WriteText(" Print how many? ");
  screen.SetColours(kWhite, kBlack);
  const std::int16_t copyCount = FieldEntry(console, {.kind = FieldKind::kWholeNumber}).number;
  PrinterReadyPrompt(console);
  screen.PlaceCursor(kPromptRow, 10);
  screen.WriteText(RepeatChar(60, ' '));
  // Counted in a wider type so that 32767 copies end without wrapping.
  const int lastCopy = copyCount;
  // All the copies are one print run: one job for a printer that makes one
  // a run. An error abandons the run in the screen loop.
  console.printer.BeginRun();
  // The texts that stay the same from copy to copy are made once.
  const Text printing = "Printing #";
  const Text of = "of ";
  const Text count = NumberText(copyCount);
  for (int n = 1; n <= lastCopy; ++n) {
    screen.PlaceCursor(kPromptRow, 30);
    screen.WriteText(printing);
    screen.WriteText(NumberText(static_cast<std::int16_t>(n)));
    screen.WriteText(of);
    screen.WriteText(count);
    console.PresentSoon();
    SendLabel(console, session.currentLabel);
  }
  // The last count stays in view while the job is finished.
  if (lastCopy >= 1) console.Present();
  console.printer.EndRun();
  return ScreenId::kMainMenu;
}

}  // namespace korvan
