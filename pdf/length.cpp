#include "pdf/length.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvan {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct Unit {
  std::string_view name;
  double points;
  bool inSettings;
};

constexpr Unit kUnits[] = {
    {"mm", kPointsPerMillimetre, true}, {"in", kPointsPerInch, true},       {"pt", 1.0, true},
    {"cm", 10 * kPointsPerMillimetre, false}, {"pc", 12.0, false},
};

}  // namespace

std::optional<double> ParseLength(std::string_view text, LengthSyntax syntax) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The number, in plain or exponent form ("3.93386e-16pt" is in the catalogue).
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop == text.data() || !std::isfinite(value)) return std::nullopt;
  std::string unit(Trimmed(text.substr(static_cast<std::size_t>(stop - text.data()))));
  for (char& c : unit) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (unit.empty()) {
    if (syntax == LengthSyntax::kSetting) return std::nullopt;
    return value;
  }
  for (const Unit& known : kUnits) {
    if (unit == known.name && (known.inSettings || syntax == LengthSyntax::kCatalogue)) return value * known.points;
  }
  return std::nullopt;
}

std::string LengthText(double points, bool metric) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", metric ? points / kPointsPerMillimetre : points / kPointsPerInch);
  std::string shown(text);
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  if (shown == "-0") shown = "0";
  return shown + (metric ? " mm" : " in");
}

}  // namespace korvan
