#include "labels/print_copies.h"

#include <algorithm>
#include <optional>

#include "console/field_entry.h"
#include "console/palette.h"
#include "console/single_key_read.h"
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

namespace {

// "Printing #", the copy's number, "of " and the count, at row 22 from
// column 30, each without a line end; the cursor stays after it.
struct Progress {
  const Text printing = "Printing #";
  const Text of = "of ";
  Text count;

  Text Of(int copy) const { return printing + NumberText(static_cast<std::int16_t>(copy)) + of + count; }
  void Write(TextScreen& screen, int copy) const {
    screen.PlaceCursor(kPromptRow, 30);
    screen.WriteText(printing);
    screen.WriteText(NumberText(static_cast<std::int16_t>(copy)));
    screen.WriteText(of);
    screen.WriteText(count);
  }
};

}  // namespace

void SendLabel(PrinterChannel& printer, const LabelRecord& label) {
  // The five lines and the empty one in one write; the lines are not copied.
  printer.SendLines(label, 1);
}

void SendLabel(Console& console, const LabelRecord& label) { SendLabel(console.printer, label); }

Task CopiesTask(int copies) {
  return Task{.what = "printing " + std::to_string(copies) + (copies == 1 ? " copy" : " copies") + " of a label",
              .unit = "copy", .units = "copies", .of = copies};
}

void SendCopies(PrinterChannel& printer, const LabelRecord& label, int copies, const std::function<void(int)>& beforeCopy) {
  // All the copies are one print run: one job for a printer that makes one
  // a run.
  printer.BeginRun();
  for (int n = 1; n <= copies; ++n) {
    if (beforeCopy) beforeCopy(n);
    // Each copy a piece of the run, so that a failure tells its copy.
    printer.MarkPiece(n);
    SendLabel(printer, label);
  }
  printer.EndRun();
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
  console.task = CopiesTask(lastCopy);
  // The texts that stay the same from copy to copy are made once.
  const Progress progress{.count = NumberText(copyCount)};
  int n = 1;
  try {
    // An error abandons the run in the screen loop.
    SendCopies(console.printer, session.currentLabel, lastCopy, [&](int copy) {
      n = copy;
      console.task->at = copy;
      progress.Write(screen, copy);
      console.PresentSoon();
      // The last count stays in view while the job is finished.
      if (copy == lastCopy) console.Present();
    });
    console.task.reset();
  } catch (const RunTimeError&) {
    // The bytes go out in writes of many copies, so the failing byte may
    // lie in a copy long before the one being added: the progress goes back
    // to that copy, the error's picture showing where printing stopped.
    if (const std::optional<int> failed = console.printer.FailedPiece(); failed && *failed != std::min(n, lastCopy)) {
      screen.PlaceCursor(kPromptRow, 30);
      screen.WriteText(RepeatChar(static_cast<int>(progress.Of(std::min(n, lastCopy)).size()), ' '));
      progress.Write(screen, *failed);
    }
    throw;
  }
  return ScreenId::kMainMenu;
}

}  // namespace korvan
