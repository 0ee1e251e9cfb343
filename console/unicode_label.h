#pragma once
// A label's five lines as Unicode text (UTF-8), as an address file gives
// them: what a printer that sets outside text as written (the PDF label
// printer) takes, where the byte printers and the label files take code
// page 437 (`LabelRecord`).

#include <array>
#include <string>

namespace korvan {

// Each line valid UTF-8 with no control character.
using UnicodeLabel = std::array<std::string, 5>;

}  // namespace korvan
