#include "app/error_routes.h"

#include "console/palette.h"
#include "pieces/screen_pieces.h"

namespace korvan {

ScreenId RunErrorRoute(Session& session) {
  return session.console.route == ErrorRoute::kBadFilenameNotice ? BadFilenameNotice(session)
                                                                  : BackToMenuRoute(session);
}

ScreenId BackToMenuRoute(Session& session) {
  session.fileSlot.CloseQuietly();
  TextScreen& screen = session.console.screen;
  if (screen.RegionTop() != 1) screen.ResetTextRegion();
  return ScreenId::kMainMenu;
}

ScreenId BadFilenameNotice(Session& session) {
  TextScreen& screen = session.console.screen;
  if (session.console.errorNumber == kFileNotFound) {
    screen.PlaceCursor(kPromptRow, 34);
    screen.SetColours(kBlink + kWhite, kRed);
    screen.WriteLine(" Bad filename ");
  }
  screen.SetColours(kWhite, kBlack);
  Pause(session.console);
  return BackToMenuRoute(session);
}

}  // namespace korvan
