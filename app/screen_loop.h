#pragma once
// The loop over screens that runs the whole program on a host.

#include "console/end_report.h"
#include "console/host_interfaces.h"
#include "pieces/screen_id.h"
#include "pieces/session.h"

namespace korvan {

// Runs one screen and returns the next.
ScreenId RunScreen(Session& session, ScreenId id);

// Runs the program from the title screen to its end; returns the exit status.
// `report` receives the error of a FatalReport.
int RunProgram(Host& host, EndReport& report);
int RunProgram(Host& host);

}  // namespace korvan
