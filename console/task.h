#pragma once
// The work a flow is doing that a failure could cut short, by its parts: a
// print of copies or of a list's labels, a label file written. The flows set
// it, the screen loop and korvan print tell it when it is cut short
// (untold_failure.h).

#include <string>
#include <string_view>

namespace korvan {

// Set by the flow as it begins the work, cleared by the screen loop after
// every screen. Invariant: 0 <= at, and at <= of once of is known (> 0).
struct Task {
  std::string what;             // "printing the list SMITH", "saving the label HOME"
  std::string_view unit = {};   // "label", "copy"; empty for work of one part
  std::string_view units = {};  // "labels", "copies"
  int at = 0;                   // the part under way, from 1; 0 before the first
  int of = 0;                   // how many parts in all; 0 while unknown
};

}  // namespace korvan
