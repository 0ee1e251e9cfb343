#pragma once
// Typing one label, confirming it and saving it under a short name.

#include "console/screen_id.h"
#include "labels/session.h"

namespace korvan {

Screen LabelEntryForm(Session& session);
Screen CorrectnessQuestion(Session& session);
Screen SaveQuestion(Session& session);
Screen SaveNameEntry(Session& session);

}  // namespace korvan
