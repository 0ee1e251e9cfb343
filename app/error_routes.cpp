#include "app/error_routes.h"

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
    screen.SetColours(31, 4);
    screen.WriteLine(" Bad filename ");
  }
  screen.SetColours(15, 0);
  Pause(session.console);
  return BackToMenuRoute(session);
}

}  // namespace korvan
