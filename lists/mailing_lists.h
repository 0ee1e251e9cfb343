#pragma once
// Typing a mailing list into a file, and printing every label of one.

#include "console/screen_id.h"
#include "labels/session.h"

namespace korvan {

Screen MakeMailingList(Session& session);
Screen PrintMailingList(Session& session);

}  // namespace korvan
