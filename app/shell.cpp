#include "app/shell.h"

#include <array>
#include <cstddef>

#include "console/end_report.h"
#include "console/field_entry.h"
#include "console/palette.h"
#include "console/single_key_read.h"
#include "pieces/screen_pieces.h"

namespace korvan {
namespace {

struct MenuItem {
  const char* number;
  const char* label;
  ScreenId destination;
};

constexpr std::array<MenuItem, 5> kMenuItems = {{
    {"1.", " Make one Label", ScreenId::kLabelEntryForm},
    {"2.", " Make a mailing list", ScreenId::kMakeMailingList},
    {"3.", " Print a mailing list", ScreenId::kPrintMailingList},
    {"4.", " Print saved label", ScreenId::kSavedLabelView},
    {"5.", " Exit", ScreenId::kExitQuestion},
}};

}  // namespace

ScreenId TitleScreen(Session& session) {
  TextScreen& screen = session.console.screen;
  screen.ClearScreen();
  screen.PlaceCursor(9, 1);
  ScreenBox(screen, 10, 30, 25, kBlack, kWhite);
  screen.PlaceCursor(11, 26);
  screen.SetColours(kBlack, kWhite);
  screen.WriteLine("Written by Q.Zanth");
  screen.PlaceCursor(10, 26);
  screen.WriteLine("     Korvan.exe v1.8       ");
  screen.PlaceCursor(14, 26);
  screen.WriteLine("This program uses 15/16 inch");
  screen.PlaceCursor(15, 26);
  screen.WriteLine("by 3-1/2 inch labels.");
  Pause(session.console);
  screen.SetColours(kWhite, kBlack);
  return ScreenId::kMainMenu;
}

ScreenId MainMenu(Session& session) {
  TextScreen& screen = session.console.screen;
  screen.ClearScreen();
  HeaderBand(session.console);
  screen.WriteLine("");
  screen.WriteLine("");
  for (const MenuItem& item : kMenuItems) {
    screen.SetColours(kYellow, kBlack);
    screen.MoveToColumn(33);
    screen.WriteText(item.number);
    screen.SetColours(kWhite, kBlack);
    screen.WriteLine(item.label);
    if (item.destination != ScreenId::kExitQuestion) screen.WriteLine("");
  }
  screen.PlaceCursor(kPromptRow, 20);
  screen.SetColours(kYellow, kBlack);
  screen.WriteText("Enter Selection --> ");
  screen.SetColours(kWhite, kBlack);
  const std::int16_t selection = FieldEntry(session.console, {.kind = FieldKind::kWholeNumber}).number;
  // Anything but 1 to 5 redraws the whole menu, with no message.
  if (selection < 1 || selection > 5) return ScreenId::kMainMenu;
  // Checked: a selection the test above let through would end the program
  // as an internal failure rather than read outside the table.
  return kMenuItems.at(static_cast<std::size_t>(selection - 1)).destination;
}

ScreenId ExitQuestion(Session& session) {
  TextScreen& screen = session.console.screen;
  screen.PlaceCursor(17, 1);
  ScreenBox(screen, 3, 30, 26, kWhite, kMagenta);
  screen.PlaceCursor(18, 32);
  screen.SetColours(kWhite, kMagenta);
  screen.WriteLine("Are you sure? Y/N");
  screen.SetColours(kWhite, kBlack);
  // Only N or n stays; every other key ends the program.
  if (YesNoAnswer(SingleKeyRead(session.console)) == Answer::kNo) return ScreenId::kMainMenu;
  screen.ClearScreen();
  EndProgram(false);
}

}  // namespace korvan
