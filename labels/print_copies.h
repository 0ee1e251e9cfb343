#pragma once
// Printing copies of the current label, and the printer-ready prompt that
// comes before every print run.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId PrintCopies(Session& session);
// Shows the notice on the prompt row and waits for any key.
void PrinterReadyPrompt(Console& console);
// The five lines of the label and one empty line.
void SendLabel(Console& console, const LabelRecord& label);

}  // namespace korvan
