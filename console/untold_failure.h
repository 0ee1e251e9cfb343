#pragma once
// A print or a label-file write that an error cut short while a route was in
// force: the route brings the menu back without a word (or with the same
// " Bad filename " for every cause), so the program's end tells what was
// lost, once the terminal is given back.

#include <optional>
#include <string>
#include <string_view>

#include "console/run_time_error.h"

namespace korvan {

// What a flow is doing that a failure could cut short: set by the flow as
// it begins the work, cleared by the screen loop after every screen.
struct Task {
  std::string what;       // "printing the list SMITH", "saving the label HOME"
  std::string_view unit = {};   // "label", "copy"; empty for work of one part
  std::string_view units = {};  // "labels", "copies"
  int at = 0;             // the part under way, from 1; 0 before the first
  int of = 0;             // how many parts in all; 0 while unknown
};

// The message for `task` cut short by `error`, without the program's name:
// "printing the list SMITH stopped at label 3 of 30: Device unavailable
// (pdf:/no/such/x.pdf: No such file or directory)". `failedPiece` is the
// printer channel's piece that holds the failing byte, for a printer error;
// a printer error with none came when the job was finished, every part sent.
std::string UntoldFailureText(const Task& task, const RunTimeError& error, std::optional<int> failedPiece);

}  // namespace korvan
