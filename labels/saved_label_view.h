#pragma once
// Printing a label saved earlier: list, choose, show, confirm.

#include "console/screen_id.h"
#include "labels/session.h"

namespace korvan {

Screen SavedLabelView(Session& session);

}  // namespace korvan
