#pragma once
// The spine of the program: the title screen, the main menu and the exit
// question.

#include "console/screen_id.h"
#include "labels/session.h"

namespace korvan {

Screen TitleScreen(Session& session);
Screen MainMenu(Session& session);
Screen ExitQuestion(Session& session);

}  // namespace korvan
