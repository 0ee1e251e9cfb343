#include "pdf/stock.h"

#include <algorithm>
#include <cmath>

namespace korvan {
namespace {

constexpr double kCharacterPitch = kPointsPerInch / 10;  // 10 characters to the inch
constexpr double kLinePitch = kPointsPerInch / 6;        // 6 lines to the inch
// How far a label may pass its paper's edge, or two labels overlap, before
// the stock is refused: gLabels' catalogue rounds its lengths (a label of
// 1.33 in at a pitch of 1.32 in, 0.6 mm past the edge of A4), and the text
// stands inside a margin that such a sliver never reaches.
constexpr double kPastTheEdge = Millimetres(1);
constexpr double kOverlap = Millimetres(0.5);
// No sheet or roll sold has more; a mistyped custom stock may.
constexpr int kMostLabelsPerPage = 1000;

std::string Number(int n) { return std::to_string(n); }

// "label 4 (row 2, column 1)" in the order of printing.
std::string LabelNamed(const Stock& stock, std::size_t index) {
  return "label " + Number(static_cast<int>(index) + 1) + " of " + Number(stock.LabelsPerPage());
}

bool Overlap(const Stock& stock, const LabelCorner& a, const LabelCorner& b) {
  if (stock.shape == StockShape::kRound) {
    const double distance = std::hypot(a.x - b.x, a.y - b.y);
    return distance < stock.labelWidth - kOverlap;
  }
  const double across = std::min(a.x, b.x) + stock.labelWidth - std::max(a.x, b.x);
  const double down = std::min(a.y, b.y) + stock.labelHeight - std::max(a.y, b.y);
  return across > kOverlap && down > kOverlap;
}

}  // namespace

void PlaceLabels(Stock& stock) {
  stock.corners.clear();
  for (const StockGrid& grid : stock.grids) {
    for (int row = 0; row < grid.rows; ++row) {
      for (int column = 0; column < grid.columns; ++column) {
        stock.corners.push_back({grid.left + column * grid.horizontalPitch, grid.top + row * grid.verticalPitch});
      }
    }
  }
  if (stock.grids.size() > 1) {
    // Rows of several grids interleave: a row is those at one height, to a
    // hundredth of a point.
    std::stable_sort(stock.corners.begin(), stock.corners.end(), [](const LabelCorner& a, const LabelCorner& b) {
      const double ay = std::round(a.y * 100), by = std::round(b.y * 100);
      return ay != by ? ay < by : a.x < b.x;
    });
  }
}

std::optional<std::string> StockProblem(const Stock& stock) {
  const bool metric = stock.metric;
  if (!(stock.pageWidth > 0 && stock.pageHeight > 0)) return "its paper has no size";
  if (!(stock.labelWidth > 0 && stock.labelHeight > 0)) return "its labels have no size";
  for (const StockGrid& grid : stock.grids) {
    if (grid.columns < 1 || grid.rows < 1) return "it has no labels";
    if (static_cast<long long>(grid.columns) * grid.rows > kMostLabelsPerPage) {
      return "it has more than " + Number(kMostLabelsPerPage) + " labels a page";
    }
  }
  if (stock.corners.empty()) return "it has no labels";
  if (stock.LabelsPerPage() > kMostLabelsPerPage) return "it has more than " + Number(kMostLabelsPerPage) + " labels a page";
  for (std::size_t n = 0; n < stock.corners.size(); ++n) {
    const LabelCorner& corner = stock.corners[n];
    const double right = corner.x + stock.labelWidth - stock.pageWidth;
    const double bottom = corner.y + stock.labelHeight - stock.pageHeight;
    std::string past;
    double by = 0;
    if (corner.x < -kPastTheEdge) {
      past = "left", by = -corner.x;
    } else if (corner.y < -kPastTheEdge) {
      past = "top", by = -corner.y;
    } else if (right > kPastTheEdge) {
      past = "right", by = right;
    } else if (bottom > kPastTheEdge) {
      past = "bottom", by = bottom;
    }
    if (!past.empty()) {
      return "its labels do not fit its paper: " + LabelNamed(stock, n) + " passes the paper's " + past + " edge by " +
             LengthText(by, metric);
    }
  }
  for (std::size_t a = 0; a < stock.corners.size(); ++a) {
    for (std::size_t b = a + 1; b < stock.corners.size(); ++b) {
      if (Overlap(stock, stock.corners[a], stock.corners[b])) {
        return "its labels overlap: " + LabelNamed(stock, a) + " and label " + Number(static_cast<int>(b) + 1) +
               " (the pitch is smaller than the label)";
      }
    }
  }
  return std::nullopt;
}

std::string GeometryText(const Stock& stock, std::string_view paper, bool metric) {
  std::string text(paper);
  const int labels = stock.LabelsPerPage();
  text += ", " + Number(labels) + (labels == 1 ? " label of " : " labels of ");
  if (stock.shape == StockShape::kRound) {
    text += LengthText(stock.labelWidth, metric) + " across, round";
  } else {
    std::string width = LengthText(stock.labelWidth, metric);
    width.erase(width.rfind(' '));  // one unit after both: "63.5 x 38.1 mm"
    text += width + " x " + LengthText(stock.labelHeight, metric);
  }
  if (stock.grids.size() == 1 && labels > 1) {
    text += ", " + Number(stock.grids[0].columns) + " across, " + Number(stock.grids[0].rows) + " down";
  }
  return text;
}

std::optional<Stock> BuiltInStockNamed(std::string_view name) {
  for (const BuiltInStock& entry : kBuiltInStocks) {
    if (entry.name != name) continue;
    Stock stock;
    stock.name = std::string(entry.name);
    stock.description = std::string(entry.description);
    stock.pageWidth = entry.pageWidth;
    stock.pageHeight = entry.pageHeight;
    stock.labelWidth = entry.labelWidth;
    stock.labelHeight = entry.labelHeight;
    stock.metric = entry.name.front() == 'l';
    stock.grids = {{entry.columns, entry.rows, entry.left, entry.top, entry.horizontalPitch, entry.verticalPitch}};
    PlaceLabels(stock);
    return stock;
  }
  return std::nullopt;
}

Stock RollStock() { return *BuiltInStockNamed("roll"); }

LabelPlace PlaceOfSlot(const Stock& stock, std::int64_t slot) {
  const std::int64_t perPage = stock.LabelsPerPage();
  const LabelCorner& corner = stock.corners[static_cast<std::size_t>(slot % perPage)];
  return {slot / perPage, corner.x, corner.y};
}

LabelTextLayout TextLayoutOf(const Stock& stock) {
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
