#pragma once
// Typing one label, confirming it and saving it under a short name.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId LabelEntryForm(Session& session);
ScreenId CorrectnessQuestion(Session& session);
ScreenId SaveQuestion(Session& session);
ScreenId SaveNameEntry(Session& session);

}  // namespace korvan
