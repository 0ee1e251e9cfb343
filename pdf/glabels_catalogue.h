#pragma once
// gLabels' template catalogue as Debian's glabels-data installs it: XML files
// of templates (brand, part, paper, the label's shape and size, its markup
// margin, one or more layouts of rows and columns) and one of paper sizes,
// in the shape of its DTD (glabels-3.0.dtd). Read with expat; this is the
// only file that sees XML.

#include <string>
#include <vector>

#include "pdf/stock_catalogue.h"

namespace korvan {

// Where Debian's glabels-data puts the catalogue.
inline constexpr const char* kGlabelsTemplateFolder = "/usr/share/libglabels-3.0/templates";

class GlabelsCatalogue : public StockCatalogue {
 public:
  // Reads paper-sizes.xml and every *-templates.xml of `folder`, then every
  // *.template of `userFolder` (gLabels' own user templates; may be empty).
  // A folder that is not there is a catalogue that is not installed.
  GlabelsCatalogue(const std::string& folder, const std::string& userFolder);

  std::string Source() const override { return source_; }
  const std::vector<CatalogueStock>& Stocks() const override { return stocks_; }
  // Files that could not be read or parsed (or are no regular files, which
  // are not opened), one line each with the reason.
  const std::vector<std::string>& Problems() const override { return problems_; }

 private:
  std::string source_;
  std::vector<CatalogueStock> stocks_;
  std::vector<std::string> problems_;
};

// The catalogue of this machine, read at the first call and kept: from
// kGlabelsTemplateFolder and ~/.config/libglabels/templates.
const GlabelsCatalogue& InstalledCatalogue();

}  // namespace korvan
