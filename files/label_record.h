#pragma once
// A label is five text lines; the program holds one, the current label.

#include <array>

#include "console/text.h"

namespace korvan {

using LabelLine = Text;  // 0 or more code page 437 characters, taken as typed
using LabelRecord = std::array<LabelLine, 5>;

}  // namespace korvan
