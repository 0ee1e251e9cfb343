#pragma once
// The spine of the program: the title screen, the main menu and the exit
// question.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId TitleScreen(Session& session);
ScreenId MainMenu(Session& session);
ScreenId ExitQuestion(Session& session);

}  // namespace korvan
