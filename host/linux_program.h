#pragma once
// Runs the program on the Linux host: sets up the terminal (or redirected
// input and output), signals, the clock, the file system and the printer,
// and puts everything back on every way out.

#include <functional>

#include "console/end_report.h"
#include "console/host_interfaces.h"

namespace korvan {

// Returns the program's exit status. Standard descriptors found closed are
// first opened on /dev/null (a closed input is an ended one). A terminal that
// cannot be set up gives "Error during runtime initialization", and on
// standard error why; an allocation failure at start "Out of memory"; both
// end with status 1. The terminal is restored however the program ends, an
// uncaught exception included; then, with standard output redirected, the
// last screen is written there (one that cannot be written is told on
// standard error and makes the status 1), and the line of a FatalReport that
// `program` left in its EndReport is written again on standard error, with a
// hint where one helps.
int RunOnLinux(const std::function<int(Host&, EndReport&)>& program);

}  // namespace korvan
