#pragma once
// Printing a label saved earlier: list, choose, show, confirm.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

ScreenId SavedLabelView(Session& session);

}  // namespace korvan
