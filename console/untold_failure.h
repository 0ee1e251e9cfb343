#pragma once
// A print or a label-file write that an error cut short while a route was in
// force: the route brings the menu back without a word (or with the same
// " Bad filename " for every cause), so the program's end tells what was
// lost, once the terminal is given back.

#include <optional>
#include <string>

#include "console/run_time_error.h"
#include "console/task.h"

namespace korvan {

// The message for `task` cut short by `error`, without the program's name:
// "printing the list SMITH stopped at label 3 of 30: Device unavailable
// (pdf:/no/such/x.pdf: No such file or directory)". `failedPiece` is the
// printer channel's piece that holds the failing byte, for a printer error;
// a printer error with none came when the job was finished, every part sent.
std::string UntoldFailureText(const Task& task, const RunTimeError& error, std::optional<int> failedPiece);

}  // namespace korvan
