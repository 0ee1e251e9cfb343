#pragma once
// Lengths of label stocks as people and catalogues write them: a number and
// its unit ("63.5mm", "1in", "12pt"), turned into PostScript points (1/72
// inch), the one unit every stock is kept in.

#include <optional>
#include <string>
#include <string_view>

namespace korvan {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;

constexpr double Inches(double inches) { return inches * kPointsPerInch; }
constexpr double Millimetres(double millimetres) { return millimetres * kPointsPerMillimetre; }

enum class LengthSyntax {
  // KORVAN_LABELS: mm, in or pt, and a bare number is refused, so that no
  // one gets points who meant millimetres.
  kSetting,
  // gLabels' catalogue: also cm and pc, and a bare number is points, as
  // gLabels reads it.
  kCatalogue,
};

// The length in points, or nothing when the text is no length of that
// syntax. Blanks around the number and between it and the unit are allowed;
// the sign is the caller's to check, and so is the size: a length too long
// for a double in points ("1e308mm") is infinite.
std::optional<double> ParseLength(std::string_view text, LengthSyntax syntax);

// A length for a message, in the unit it is best read in: "63.5 mm" for
// metric paper, "2.625 in" otherwise, at most three decimals.
std::string LengthText(double points, bool metric);

}  // namespace korvan
