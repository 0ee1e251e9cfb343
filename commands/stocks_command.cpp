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

// The catalogue's entries of one folder that match, in its order.
struct Group {
  std::string folder;
  std::vector<Row> rows;
};

// The entry can be printed on under the name the listing shows: naming it
// reaches this entry, and the setting is taken whole.
bool Nameable(const CatalogueStock& entry, const StockCatalogue& catalogue) {
  if (FindCatalogueStock(catalogue, entry.Name()) != &entry) return false;
  return ParseStockSetting(SettingName(entry), [&catalogue]() -> const StockCatalogue& { return catalogue; })
      .setting.has_value();
}

}  // namespace

int StocksCommand(std::span<const std::string> operands, const StockCatalogue& catalogue, std::ostream& out,
                  std::ostream& err) {
  MessageWriter lines(out, "");
  MessageWriter messages(err, "korvan: stocks: ");
  if (!operands.empty() && operands[0] == "--help") {
    lines.Line("Usage: korvan stocks [WORD]");
    lines.Line("Lists the label stocks KORVAN_LABELS can name, the built-in ones first, then");
    lines.Line("those of gLabels' catalogue by brand and part, each under the folder it was");
    lines.Line("read from (your own gLabels templates apart); with WORD only those whose name");
    lines.Line("or description holds it, in any case (korvan stocks l7160). A comma in a name");
    lines.Line("is written \\, in KORVAN_LABELS, as the listing shows it.");
    return 0;
  }
  const std::string word = operands.empty() ? std::string() : NameKey(operands[0]);

  std::vector<Row> builtIn;
  for (const BuiltInStock& stock : kBuiltInStocks) {
    if (Holds(stock.name, word) || Holds(stock.description, word)) {
      builtIn.push_back({std::string(stock.name), std::string(stock.description)});
    }
  }
  std::vector<Group> groups;
  int unusable = 0;
  bool comma = false;
  for (const CatalogueStock& entry : catalogue.Stocks()) {
    const std::string name = SettingName(entry);
    const std::string description = entry.stock ? entry.stock->description : entry.description;
    if (!Holds(entry.Name(), word) && !Holds(description, word) && !Holds(entry.brand + " " + entry.equivalentOf, word)) {
      continue;
    }
    if (!entry.stock || !Nameable(entry, catalogue)) {
      ++unusable;
      continue;
    }
    if (groups.empty() || groups.back().folder != entry.folder) groups.push_back({entry.folder, {}});
    comma = comma || name.find("\\,") != std::string::npos;
    groups.back().rows.push_back(
        {name, entry.equivalentOf.empty() ? description : "the same as " + entry.brand + " " + entry.equivalentOf});
  }

  const bool installed = !catalogue.Source().empty();
  for (const std::string& problem : catalogue.Problems()) messages.Line(problem);
  if (builtIn.empty() && groups.empty() && unusable == 0) {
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
  for (const Group& group : groups) {
    lines.Line(group.folder == catalogue.Source()
                   ? "From gLabels' catalogue (" + group.folder + "), named as KORVAN_LABELS='avery 5160':"
                   : "From your own gLabels templates (" + group.folder + "), named by brand and part as well:");
    WriteRows(lines, group.rows);
  }
  if (comma) lines.Line("A comma in a name is written \\, as shown, such as KORVAN_LABELS='neato slimline cd case\\, spine'.");
  if (unusable > 0) {
    lines.Line(std::to_string(unusable) + (unusable == 1 ? " more of the catalogue matches" : " more of the catalogue match") +
               " but cannot be printed on (labels that pass their paper by more than 5 mm or overlap, a paper size or "
               "a part the catalogue lacks); naming one in KORVAN_LABELS tells why.");
  }
  return 0;
}

}  // namespace korvan
