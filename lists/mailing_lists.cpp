#include "lists/mailing_lists.h"

#include <optional>

#include "console/keyboard_entry.h"
#include "files/directory_listing.h"
#include "labels/print_copies.h"
#include "pieces/screen_pieces.h"

namespace korvan {
namespace {

// The labels of the list from the slot's place to its end, read into
// `scratch`; nothing when a field cannot be read, as their number is then
// unknown.
std::optional<int> LabelsLeft(FileChannel& file, LabelRecord& scratch) {
  int left = 0;
  try {
    while (file.IsOpen() && !file.AtFileEnd()) {
      file.ReadFieldsInto(scratch);
      ++left;
    }
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
  return left;
}

}  // namespace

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
  screen.ClearScreen();
  HeaderBand(console);
  DirectoryListing(console, "*.lpi");
  screen.PlaceCursor(22, 1);
  screen.WriteText("Enter filename but not the `.LPI' ");
  const Text name = FieldEntry(console, {.kind = FieldKind::kTextValue, .lineEndAfterEnter = true}).text;
  console.task = Task{.what = "printing the list " + AsciiUpper(name), .unit = "label", .units = "labels"};
  file.OpenForReading(name, ".lpi");
  PrinterReadyPrompt(console);
  // The whole list is one print run. An error abandons the run in the
  // screen loop.
  console.printer.BeginRun();
  int& labelNumber = console.task->at;
  bool readToTheFault = false;
  try {
    for (;;) {
      try {
        if (file.AtFileEnd()) break;
        ++labelNumber;
        // The whole label is read before any of it is printed.
        file.ReadFieldsInto(session.currentLabel);
      } catch (const RunTimeError&) {
        // The labels before a faulty one have been printed when its error is
        // raised; a printer failure among them is raised in its place, as it
        // came first. The list cannot be counted past the fault.
        readToTheFault = true;
        console.printer.SendGathered();
        throw;
      }
      // Each label a piece of the run, so that a printer failure tells the
      // label its failing byte belongs to.
      console.printer.MarkPiece(labelNumber);
      SendLabel(console, session.currentLabel);
    }
    console.printer.EndRun();
  } catch (const RunTimeError& error) {
    // How many labels the list holds, for the message after the end: the
    // rest is read (not printed) while the list is still open.
    if (error.origin != ErrorOrigin::kFile && !readToTheFault) {
      if (const std::optional<int> left = LabelsLeft(file, session.currentLabel)) console.task->of = labelNumber + *left;
    }
    throw;
  }
  file.CloseChannel();
  console.task.reset();
  return ScreenId::kMainMenu;
}

}  // namespace korvan
