#include "host/label_stock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvan {
namespace {

constexpr double kCharacterPitch = kPointsPerInch / 10;  // 10 characters to the inch
constexpr double kLinePitch = kPointsPerInch / 6;        // 6 lines to the inch

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
// put before a temporary string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

LabelSettingResult Refused(const std::string& message) {
  std::string line = "KORVAN_LABELS: ";
  line += message;
  return {std::nullopt, line};
}

}  // namespace

LabelSettingResult ParseLabelSetting(std::string_view text) {
  LabelSetting setting;
  if (Trimmed(text).empty()) return {setting, {}};
  std::size_t comma = text.find(',');
  const std::string name = Lower(Trimmed(text.substr(0, comma)));
  const auto stock = std::find_if(kLabelStocks.begin(), kLabelStocks.end(),
                                  [&](const LabelStock& candidate) { return candidate.name == name; });
  if (stock == kLabelStocks.end()) {
    return Refused("unknown label stock " + Quoted(name) + " (korvan --help lists the stocks)");
  }
  setting.stock = &*stock;
  while (comma != std::string_view::npos) {
    text.remove_prefix(comma + 1);
    comma = text.find(',');
    const std::string_view option = Trimmed(text.substr(0, comma));
    const std::string lower = Lower(option);
    if (lower == "outline") {
      setting.outline = true;
    } else if (lower.rfind("start=", 0) == 0) {
      const int last = stock->LabelsPerPage();
      if (last == 1) return Refused("start= is for sheets of labels; " + std::string(stock->name) + " has one a page");
      const std::string_view number = std::string_view(lower).substr(6);
      int value = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 1 ||
          value > last) {
        return Refused("start= takes a label from 1 to " + std::to_string(last) + " on " + std::string(stock->name) +
                       ", not " + Quoted(number));
      }
      setting.start = value;
    } else {
      return Refused("unknown option " + Quoted(option) + " (the options are start=N and outline)");
    }
  }
  return {setting, {}};
}

std::string LabelSettingTextFromEnvironment() {
  const char* value = std::getenv("KORVAN_LABELS");
  return value != nullptr ? std::string(value) : std::string();
}

std::string LabelStockList() {
  std::size_t width = 0;
  for (const LabelStock& stock : kLabelStocks) width = std::max(width, stock.name.size());
  std::string list;
  for (const LabelStock& stock : kLabelStocks) {
    list += "  ";
    list += stock.name;
    list.append(width - stock.name.size() + 2, ' ');
    list += stock.description;
    list += '\n';
  }
  return list;
}

LabelPlace PlaceOfSlot(const LabelStock& stock, std::int64_t slot) {
  const std::int64_t perPage = stock.LabelsPerPage();
  const std::int64_t onPage = slot % perPage;
  const auto column = static_cast<double>(onPage % stock.columns);
  const auto row = static_cast<double>(onPage / stock.columns);
  return {slot / perPage, stock.left + column * stock.horizontalPitch, stock.top + row * stock.verticalPitch};
}

LabelTextLayout TextLayoutOf(const LabelStock& stock) {
  const double across = std::min(1.0, stock.labelWidth / (kColumnsThatMustFit * kCharacterPitch));
  const double down = std::min(1.0, stock.labelHeight / (kLinesPerLabel * kLinePitch));
  LabelTextLayout layout;
  layout.characterPitch = kCharacterPitch * across;
  layout.linePitch = kLinePitch * down;
  layout.glyphScale = std::min(across, down);
  // The small allowance keeps a label of exactly 35 columns from losing the
  // last one to rounding.
  layout.columns = static_cast<int>(std::floor(stock.labelWidth / layout.characterPitch + 1e-6));
  return layout;
}

}  // namespace korvan
