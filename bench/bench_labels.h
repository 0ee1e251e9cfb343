#pragma once
// The labels the benchmarks print, of ordinary shapes, taken in turn: the
// list benchmarks' printer bytes, and the figures set beside them, come from
// the same four.

#include <cstddef>
#include <iterator>

#include "files/label_record.h"

namespace korvan {

// Every line under 80 characters.
inline const LabelRecord kLabels[] = {
    {"Mr. Ambrose Q. Hollingsworth", "Hollingsworth & Daughters Ltd.", "1234 North Meridian Street, Apt 5",
     "Indianapolis, IN 46204", "U.S.A."},
    {"Ann Lee", "4 Elm Road", "Oakdale, OH 44000", "", ""},
    {"Dr. Beatrix Oyelaran-Svensson", "Dept. of Tropical Medicine", "PO Box 7", "Uppsala 751 05", "Sweden"},
    {"Bo Ek", "  PO Box 7", "", "", ""},
};
inline constexpr std::size_t kLabelKinds = std::size(kLabels);

}  // namespace korvan
