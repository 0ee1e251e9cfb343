#pragma once
// Typing a mailing list into a file, and printing every label of one.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId MakeMailingList(Session& session);
ScreenId PrintMailingList(Session& session);

}  // namespace korvan
