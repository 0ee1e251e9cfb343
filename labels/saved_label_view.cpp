#include "labels/saved_label_view.h"

#include "pieces/screen_pieces.h"
#include "console/keyboard_entry.h"
#include "files/directory_listing.h"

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
  screen.SetColours(15, 4);
  screen.WriteText(" Enter name but not the extension ");
  screen.SetColours(15, 1);
  const Text name = FieldEntry(console, FieldRequest{FieldKind::kTextValue, true, true}).text;
  screen.SetColours(15, 0);
  console.route = ErrorRoute::kBackToMenu;

  FileChannel& file = session.fileSlot;
  file.OpenForReading(name, ".LP1");
  for (LabelLine& line : session.currentLabel) line = file.ReadField();
  file.CloseChannel();

  screen.ClearScreen();
  HeaderBand(console);
  screen.PlaceCursor(12, 1);
  ScreenBox(screen, 5, 35, 24, 0, 15);
  screen.SetColours(0, 15);
  for (int n = 0; n < 5; ++n) {
    // One column inside the box, where the entry form starts at its edge.
    screen.PlaceCursor(12 + n, 25);
    screen.WriteLine(session.currentLabel[static_cast<std::size_t>(n)]);
  }
  screen.SetColours(15, 0);
  screen.PlaceCursor(kPromptRow, 5);
  screen.WriteLine("This label will now be printed, is it correct? Y/N");
  const Text key = SingleKeyRead(console);
  if (YesNoKey(key, "Y") || YesNoKey(key, "y")) return ScreenId::kPrintCopies;
  if (YesNoKey(key, "n") || YesNoKey(key, "N")) return ScreenId::kLabelEntryForm;
  return ScreenId::kCorrectnessQuestion;
}

}  // namespace korvan
