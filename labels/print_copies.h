#pragma once
// Printing copies of the current label, and the printer-ready prompt that
// comes before every print run.

#include <functional>

#include "console/printer_channel.h"
#include "console/task.h"
#include "files/label_record.h"
#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId PrintCopies(Session& session);
// Shows the notice on the prompt row and waits for any key.
void PrinterReadyPrompt(Console& console);
// The five lines of the label and one empty line.
void SendLabel(PrinterChannel& printer, const LabelRecord& label);
void SendLabel(Console& console, const LabelRecord& label);

// The task of printing `copies` copies of a label, for the messages after
// the end.
Task CopiesTask(int copies);

// Sends `copies` copies of `label` as one print run, the run's job ended
// after the last: each copy a piece of the run, `beforeCopy(n)` called
// before copy n is added (for its progress). As choices 1 and 4 print, and
// `korvan print --label`. Raises the printer's errors, the run left for the
// caller to abandon.
void SendCopies(PrinterChannel& printer, const LabelRecord& label, int copies, const std::function<void(int)>& beforeCopy);

}  // namespace korvan
