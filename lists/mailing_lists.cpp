#include "lists/mailing_lists.h"

#include "console/field_entry.h"
#include "console/line_entry.h"
#include "files/directory_listing.h"
#include "labels/print_copies.h"
#include "lists/list_printing.h"
#include "pieces/screen_pieces.h"

namespace korvan {

ScreenId MakeMailingList(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  FileChannel& file = session.fileSlot;
  screen.ClearScreen();
  HeaderBand(console);
  screen.WriteLine("Enter a file name using 8 or fewer letters.");
  const Text name = FieldEntry(console, {.kind = FieldKind::kTextValue, .lineEndAfterEnter = true}).text;
  // Opened (and an old list replaced) before the entry screen is drawn.
  console.task = Task{.what = "writing the list " + AsciiUpper(name), .unit = "label", .units = "labels"};
  file.OpenForWriting(name, ".lpi");

  screen.WriteLine("");
  screen.WriteLine("Enter information just as it will appear on the label");
  screen.WriteLine("Enter <end> at the first line to stop.");
  screen.WriteLine("You must stay within these lines.");
  screen.MoveToColumn(3);
  screen.WriteLine("|________________________________|");
  screen.WriteLine("");
  // Rows 1-9 stay while labels are typed and scroll below them.
  screen.SetTextRegion(10, 25);

  LabelRecord& label = session.currentLabel;
  for (int labelNumber = 1;; ++labelNumber) {
    console.task->at = labelNumber;
    screen.WriteText("#1 ");
    label[0] = LineEntry(console);
    // Only the first line of a label can end the list, compared exactly.
    if (label[0] == "end") break;
    // Each line goes to the file as soon as it is typed.
    file.WriteQuotedLine(label[0]);
    for (std::size_t n = 1; n < 5; ++n) {
      screen.WriteText(Text{'#', static_cast<char>('1' + n), ' '});
      label[n] = LineEntry(console);
      file.WriteQuotedLine(label[n]);
    }
    screen.ClearScreen();
  }
  file.CloseChannel();
  console.task.reset();
  screen.ResetTextRegion();
  return ScreenId::kMainMenu;
}

ScreenId PrintMailingList(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  FileChannel& file = session.fileSlot;
  // First of all, so that every error of this flow, the listing's included,
  // shows the notice.
  console.route = ErrorRoute::kBadFilenameNotice;
  // A listing that fails (no list at all) has lost the print as surely as
  // a name not found: told at the end too.
  console.task = Task{.what = "printing a mailing list"};
  screen.ClearScreen();
  HeaderBand(console);
  DirectoryListing(console, "*.lpi");
  screen.PlaceCursor(22, 1);
  screen.WriteText("Enter filename but not the `.LPI' ");
  const Text name = FieldEntry(console, {.kind = FieldKind::kTextValue, .lineEndAfterEnter = true}).text;
  console.task = ListTask(name);
  file.OpenForReading(name, ".lpi");
  PrinterReadyPrompt(console);
  // The whole list is one print run. An error abandons the run in the
  // screen loop.
  SendListLabels(console.printer, file, session.currentLabel, *console.task);
  file.CloseChannel();
  console.task.reset();
  return ScreenId::kMainMenu;
}

}  // namespace korvan
