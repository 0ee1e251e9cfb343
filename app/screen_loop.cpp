#include "app/screen_loop.h"

#include "app/error_routes.h"
#include "app/shell.h"
#include "console/program_end.h"
#include "labels/label_entry.h"
#include "labels/print_copies.h"
#include "labels/saved_label_view.h"
#include "lists/mailing_lists.h"

namespace korvan {

Screen RunScreen(Session& session, Screen screen) {
  switch (screen) {
    case Screen::kTitle: return TitleScreen(session);
    case Screen::kMainMenu: return MainMenu(session);
    case Screen::kExitQuestion: return ExitQuestion(session);
    case Screen::kLabelEntryForm: return LabelEntryForm(session);
    case Screen::kCorrectnessQuestion: return CorrectnessQuestion(session);
    case Screen::kSaveQuestion: return SaveQuestion(session);
    case Screen::kSaveNameEntry: return SaveNameEntry(session);
    case Screen::kPrintCopies: return PrintCopies(session);
    case Screen::kSavedLabelView: return SavedLabelView(session);
    case Screen::kMakeMailingList: return MakeMailingList(session);
    case Screen::kPrintMailingList: return PrintMailingList(session);
  }
  return Screen::kMainMenu;
}

int RunProgram(Host& host) {
  EndReport report;
  return RunProgram(host, report);
}

int RunProgram(Host& host, EndReport& report) {
  Session session(host);
  Console& console = session.console;
  Screen next = Screen::kTitle;
  try {
    for (;;) {
      try {
        next = RunScreen(session, next);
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
        next = RunErrorRoute(session);
      }
    }
  } catch (const ProgramEnd& end) {
    // Buffered lines go to the disk; when the disk refuses them the program
    // still ends.
    session.fileSlot.CloseQuietly();
    console.printer.Close();
    if (end.keyWait && host.interactive) WaitForKeyAtEnd(console);
    console.screen.SetCursorShape(CursorShape::kHidden);
    console.Present();
    return end.exitStatus;
  }
}

}  // namespace korvan
