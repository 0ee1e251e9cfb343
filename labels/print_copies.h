#pragma once
// Printing copies of the current label, and the printer-ready prompt that
// comes before every print run.

#include "console/screen_id.h"
#include "labels/session.h"

namespace korvan {

Screen PrintCopies(Session& session);
// Shows the notice on the prompt row and waits for any key.
void PrinterReadyPrompt(Console& console);
// The five lines of the label and one empty line.
void SendLabel(Console& console, const LabelRecord& label);

}  // namespace korvan
