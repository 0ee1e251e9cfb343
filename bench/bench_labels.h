#pragma once
// The labels the benchmarks print. Two kinds of list: the four labels of
// ordinary shapes below, taken in turn; and labels whose lines hold 0 to 5
// short words, made from the label's number, so that many lines are empty
// or short and no two labels in a row need be alike. The list benchmarks'
// printer bytes, and the figures set beside them, come from these.

#include <cstddef>
#include <cstdint>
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

// Label `number` of the short-word list: each line 0 to 5 words of 1 to 7
// letters, a capital first, one space between them (at most 39 characters).
// The same number always gives the same label, on every machine.
inline LabelRecord ShortWordLabel(std::uint64_t number) {
  // SplitMix64's stream, each label from a stretch of its own: a label draws
  // fewer than 5 x (1 + 5 x 8) = 205 times, far under the 1024 it is given.
  std::uint64_t state = (number << 10) * 0x9E3779B97F4A7C15ULL;
  auto draw = [&state](std::uint64_t below) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>((z ^ (z >> 31)) % below);
  };
  LabelRecord label;
  for (LabelLine& line : label) {
    for (std::size_t words = draw(6); words > 0; --words) {
      if (!line.empty()) line += ' ';
      line += static_cast<char>('A' + draw(26));
      for (std::size_t letters = draw(7); letters > 0; --letters) line += static_cast<char>('a' + draw(26));
    }
  }
  return label;
}

}  // namespace korvan
