#include "pdf/stock_catalogue.h"

namespace korvan {

std::string NameKey(std::string_view text) {
  std::string key;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!key.empty() && key.back() != ' ') key += ' ';
      continue;
    }
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

const CatalogueStock* FindCatalogueStock(const StockCatalogue& catalogue, std::string_view typed) {
  const std::string key = NameKey(typed);
  for (const CatalogueStock& entry : catalogue.Stocks()) {
    const std::string brand = NameKey(entry.brand);
    if (key.size() <= brand.size() + 1 || key.compare(0, brand.size(), brand) != 0) continue;
    const char separator = key[brand.size()];
    if (separator != ' ' && separator != '-') continue;
    if (key.substr(brand.size() + 1) == NameKey(entry.part)) return &entry;
  }
  return nullptr;
}

std::string SettingName(const CatalogueStock& entry) {
  std::string name;
  for (const char c : entry.Name()) {
    if (c == ',' || c == '\\') name += '\\';
    name += c;
  }
  return name;
}

}  // namespace korvan
