#pragma once
// A catalogue of label stocks named by brand and part, such as gLabels'
// template catalogue (glabels_catalogue.h reads it): what it holds, and how a
// name typed in KORVAN_LABELS finds an entry. Nothing here reads a file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/stock.h"

namespace korvan {

struct CatalogueStock {
  std::string brand, part;   // "Avery", "L7160"
  std::string equivalentOf;  // the part of the same brand it is sold as; empty when none
  std::string description;   // the catalogue's words: "Address Labels"
  std::string paper;         // "A4", "US Letter", "100 x 150 mm"
  // The stock, named "Brand Part"; nothing when it cannot be used, and
  // `unusable` says why.
  std::optional<Stock> stock;
  std::string unusable;
  std::string folder;  // where it was read from: the catalogue's, or a user's own

  std::string Name() const { return brand + " " + part; }
};

class StockCatalogue {
 public:
  virtual ~StockCatalogue() = default;
  // Where the catalogue was read from, for the listing; empty when it is not
  // installed.
  virtual std::string Source() const = 0;
  // Every entry, in the catalogue's order; an equivalent carries the stock
  // of the part it is sold as.
  virtual const std::vector<CatalogueStock>& Stocks() const = 0;
  // Files of the catalogue that could not be read, one line each with the
  // reason; their templates are left out.
  virtual const std::vector<std::string>& Problems() const {
    static const std::vector<std::string> kNone;
    return kNone;
  }
};

// How KORVAN_LABELS names an entry: its name with each comma written "\,"
// and each backslash "\\", so that the comma does not end the stock.
std::string SettingName(const CatalogueStock& entry);

// The entry that `typed` names: its brand, a blank or a hyphen, and its part,
// in any case ("avery 5160", "Avery-L7160"); nothing when none does.
const CatalogueStock* FindCatalogueStock(const StockCatalogue& catalogue, std::string_view typed);

// Lower case of ASCII letters, runs of blanks made one, blanks at the ends
// taken off: the form names are compared in.
std::string NameKey(std::string_view text);

}  // namespace korvan
