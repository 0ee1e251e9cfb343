#pragma once
// The two routes that bring the user back to the main menu after a run-time
// error, once a flow has installed one.

#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

// Runs the route in force for the error just raised; returns the next screen.
ScreenId RunErrorRoute(Session& session);

// Closes the file slot without raising, resets a narrowed region, and goes to
// the main menu in the colours in force.
ScreenId BackToMenuRoute(Session& session);

// " Bad filename " for error 53 only, then a pause for every number, then as
// the route above.
ScreenId BadFilenameNotice(Session& session);

}  // namespace korvan
