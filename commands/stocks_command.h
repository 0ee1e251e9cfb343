#pragma once
// korvan stocks [WORD]: the label stocks KORVAN_LABELS can name, built-in
// first, then those of gLabels' catalogue, each with its paper and layout;
// with WORD only those whose name or description holds it (any case). The
// catalogue's words are outside text: every line goes through the message
// writer.

#include <iosfwd>
#include <span>
#include <string>

#include "pdf/stock_catalogue.h"

namespace korvan {

// Exit status 0, or 1 when no stock matches WORD.
int StocksCommand(std::span<const std::string> operands, const StockCatalogue& catalogue, std::ostream& out,
                  std::ostream& err);

}  // namespace korvan
