#include "app/screen_loop.h"

#include "app/error_routes.h"
#include "app/shell.h"
#include "console/end_report.h"
#include "console/untold_failure.h"
#include "labels/label_entry.h"
#include "labels/print_copies.h"
#include "labels/saved_label_view.h"
#include "lists/mailing_lists.h"

namespace korvan {

ScreenId RunScreen(Session& session, ScreenId id) {
  switch (id) {
    case ScreenId::kTitle: return TitleScreen(session);
    case ScreenId::kMainMenu: return MainMenu(session);
    case ScreenId::kExitQuestion: return ExitQuestion(session);
    case ScreenId::kLabelEntryForm: return LabelEntryForm(session);
    case ScreenId::kCorrectnessQuestion: return CorrectnessQuestion(session);
    case ScreenId::kSaveQuestion: return SaveQuestion(session);
    case ScreenId::kSaveNameEntry: return SaveNameEntry(session);
    case ScreenId::kPrintCopies: return PrintCopies(session);
    case ScreenId::kSavedLabelView: return SavedLabelView(session);
    case ScreenId::kMakeMailingList: return MakeMailingList(session);
    case ScreenId::kPrintMailingList: return PrintMailingList(session);
  }
  return ScreenId::kMainMenu;
}

int RunProgram(Host& host) {
  EndReport report;
  return RunProgram(host, report);
}

int RunProgram(Host& host, EndReport& report) {
  Session session(host);
  Console& console = session.console;
  ScreenId next = ScreenId::kTitle;
  try {
    for (;;) {
      try {
        next = RunScreen(session, next);
        console.task.reset();
      } catch (const RunTimeError& error) {
        // The flow is abandoned, and with it a print run under way: its job
        // ends (a command's input closed and waited for) before the route
        // in force decides what follows.
        console.printer.AbandonRun();
        console.errorNumber = error.number;
        if (console.route == ErrorRoute::kNone) {
          WriteFatalReport(console.screen, error);
          report.fatal = error;
          // A failed run must not read as a good one to whoever started it.
          throw ProgramEnd{true, kExitFailed};
        }
        // The route says nothing of what was lost, or no more than
        // " Bad filename ": the end of the program tells it.
        if (console.task) {
          report.untoldFailures.push_back(UntoldFailureText(*console.task, error, console.printer.FailedPiece()));
          console.task.reset();
        }
        next = RunErrorRoute(session);
      }
    }
  } catch (const ProgramEnd& end) {
    // Every typed line is on the disk already: the slot is only closed, and
    // a close that fails does not stop the end.
    session.fileSlot.CloseQuietly();
    console.printer.Close();
    if (end.keyWait && host.interactive) WaitForKeyAtEnd(console);
    console.screen.SetCursorShape(CursorShape::kHidden);
    console.Present();
    // A print or a file that was lost under a route is a failed run.
    if (end.exitStatus == kExitDone && !report.untoldFailures.empty()) return kExitFailed;
    return end.exitStatus;
  }
}

}  // namespace korvan
