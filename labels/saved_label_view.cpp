#include "labels/saved_label_view.h"

#include "console/field_entry.h"
#include "console/palette.h"
#include "console/single_key_read.h"
#include "files/directory_listing.h"
#include "pieces/screen_pieces.h"

namespace korvan {

ScreenId SavedLabelView(Session& session) {
  Console& console = session.console;
  TextScreen& screen = console.screen;
  screen.ClearScreen();
  HeaderBand(console);
  screen.PlaceCursor(4, 1);
  // Before the route below is installed: an empty listing goes to the route
  // an earlier flow left, or ends the program.
  DirectoryListing(console, "*.lp1");
  screen.PlaceCursor(kPromptRow, 20);
  screen.SetColours(kWhite, kRed);
  screen.WriteText(" Enter name but not the extension ");
  screen.SetColours(kWhite, kBlue);
  const Text name =
      FieldEntry(console, {.kind = FieldKind::kTextValue, .questionMark = true, .lineEndAfterEnter = true}).text;
  screen.SetColours(kWhite, kBlack);
  console.route = ErrorRoute::kBackToMenu;

  FileChannel& file = session.fileSlot;
  console.task = Task{.what = "reading the saved label " + AsciiUpper(name)};
  file.OpenForReading(name, ".LP1");
  for (LabelLine& line : session.currentLabel) line = file.ReadField();
  file.CloseChannel();
  console.task.reset();

  screen.ClearScreen();
  HeaderBand(console);
  screen.PlaceCursor(12, 1);
  ScreenBox(screen, 5, 35, 24, kBlack, kWhite);
  screen.SetColours(kBlack, kWhite);
  for (int n = 0; n < 5; ++n) {
    // One column inside the box, where the entry form starts at its edge.
    screen.PlaceCursor(12 + n, 25);
    screen.WriteLine(session.currentLabel[static_cast<std::size_t>(n)]);
  }
  screen.SetColours(kWhite, kBlack);
  screen.PlaceCursor(kPromptRow, 5);
  screen.WriteLine("This label will now be printed, is it correct? Y/N");
  switch (YesNoAnswer(SingleKeyRead(console))) {
    case Answer::kYes: return ScreenId::kPrintCopies;
    case Answer::kNo: return ScreenId::kLabelEntryForm;
    case Answer::kOther: break;
  }
  return ScreenId::kCorrectnessQuestion;
}

}  // namespace korvan
