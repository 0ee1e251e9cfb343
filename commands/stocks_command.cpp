#include "commands/stocks_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "console/message_writer.h"
#include "pdf/stock_setting.h"

namespace korvan {
namespace {

constexpr std::size_t kWidestName = 24;

struct Row {
  std::string name, description;
};

bool Holds(std::string_view text, const std::string& word) {
  return word.empty() || NameKey(text).find(word) != std::string::npos;
}

void WriteRows(MessageWriter& out, const std::vector<Row>& rows) {
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, std::min(row.name.size(), kWidestName));
  for (const Row& row : rows) {
    std::string line = "  " + row.name;
    line.append(width + 2 - std::min(width, row.name.size()), ' ');
    out.Line(line + row.description);
  }
}

}  // namespace

int StocksCommand(std::span<const std::string> operands, const StockCatalogue& catalogue, std::ostream& out,
                  std::ostream& err) {
  MessageWriter lines(out, "");
  MessageWriter messages(err, "korvan: stocks: ");
  if (!operands.empty() && operands[0] == "--help") {
    lines.Line("Usage: korvan stocks [WORD]");
    lines.Line("Lists the label stocks KORVAN_LABELS can name, the built-in ones first, then");
    lines.Line("those of gLabels' catalogue by brand and part; with WORD only those whose");
    lines.Line("name or description holds it, in any case (korvan stocks l7160).");
    return 0;
  }
  const std::string word = operands.empty() ? std::string() : NameKey(operands[0]);

  std::vector<Row> builtIn;
  for (const BuiltInStock& stock : kBuiltInStocks) {
    if (Holds(stock.name, word) || Holds(stock.description, word)) {
      builtIn.push_back({std::string(stock.name), std::string(stock.description)});
    }
  }
  std::vector<Row> listed;
  int unusable = 0;
  for (const CatalogueStock& entry : catalogue.Stocks()) {
    const std::string name = entry.Name();
    const std::string description = entry.stock ? entry.stock->description : entry.description;
    if (!Holds(name, word) && !Holds(description, word) && !Holds(entry.brand + " " + entry.equivalentOf, word)) continue;
    if (!entry.stock) {
      ++unusable;
    } else if (!entry.equivalentOf.empty()) {
      listed.push_back({name, "the same as " + entry.brand + " " + entry.equivalentOf});
    } else {
      listed.push_back({name, description});
    }
  }

  const bool installed = !catalogue.Source().empty();
  if (builtIn.empty() && listed.empty() && unusable == 0) {
    messages.Line("no label stock matches \"" + operands[0] + "\"" +
                  (installed ? "" : "; gLabels' catalogue, with stocks of many brands, is not installed (Debian package " +
                                        std::string(kCataloguePackage) + ")"));
    return 1;
  }
  if (!builtIn.empty()) {
    lines.Line("Built in, named as KORVAN_LABELS=5160:");
    WriteRows(lines, builtIn);
  }
  if (!installed) {
    lines.Line("gLabels' catalogue is not installed; with it (Debian package " + std::string(kCataloguePackage) +
               ") KORVAN_LABELS names any of its stocks by brand and part, such as 'avery l7160'.");
    return 0;
  }
  if (!listed.empty()) {
    lines.Line("From gLabels' catalogue (" + catalogue.Source() + "), named as KORVAN_LABELS='avery 5160':");
    WriteRows(lines, listed);
  }
  if (unusable > 0) {
    lines.Line(std::to_string(unusable) + (unusable == 1 ? " more of the catalogue matches" : " more of the catalogue match") +
               " but cannot be printed on (CD labels, ellipses, or labels that do not fit their paper); naming one in "
               "KORVAN_LABELS tells why.");
  }
  return 0;
}

}  // namespace korvan
