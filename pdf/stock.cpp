#include "pdf/stock.h"

#include <algorithm>
#include <cmath>

namespace korvan {
namespace {

constexpr double kCharacterPitch = kPointsPerInch / 10;  // 10 characters to the inch
constexpr double kLinePitch = kPointsPerInch / 6;        // 6 lines to the inch
// How far a catalogue's label may pass its paper's edge before it is told,
// or two of its labels overlap before the stock is refused: gLabels'
// catalogue rounds its lengths (a label of 1.33 in at a pitch of 1.32 in,
// 0.6 mm past the edge of A4), and the text stands inside a margin that
// such a sliver never reaches.
constexpr double kPastTheEdge = Millimetres(1);
constexpr double kOverlap = Millimetres(0.5);
// What a custom stock's arithmetic may be off by: three labels of 70 mm on
// A4 end a few units of 1e-13 pt from its edge.
constexpr double kRounding = 1e-6;
// No sheet or roll sold has more; a mistyped custom stock may.
constexpr int kMostLabelsPerPage = 1000;

std::string Number(int n) { return std::to_string(n); }

// "label 4 of 30" in the order of printing.
std::string LabelNamed(const Stock& stock, std::size_t index) {
  return "label " + Number(static_cast<int>(index) + 1) + " of " + Number(stock.LabelsPerPage());
}

bool Finite(double value) { return std::isfinite(value); }

bool Overlap(const Stock& stock, const LabelCorner& a, const LabelCorner& b, double allowed) {
  const double across = std::min(a.x, b.x) + stock.labelWidth - std::max(a.x, b.x);
  const double down = std::min(a.y, b.y) + stock.labelHeight - std::max(a.y, b.y);
  const bool boxes = across > allowed && down > allowed;
  switch (stock.shape) {
    case StockShape::kRound:
      return std::hypot(a.x - b.x, a.y - b.y) < stock.labelWidth - allowed;
    case StockShape::kEllipse: {
      // Two ellipses of one size are two circles once the page is squeezed
      // to make them so.
      const double squeeze = stock.labelWidth / stock.labelHeight;
      return std::hypot(a.x - b.x, (a.y - b.y) * squeeze) < stock.labelWidth - allowed;
    }
    case StockShape::kCd:
      // Discs cut to their label's width or height: both the discs and the
      // labels must meet.
      return boxes && std::hypot(a.x - b.x, a.y - b.y) < 2 * stock.discRadius - allowed;
    case StockShape::kRectangle:
      break;
  }
  return boxes;
}

// How far a label passes its paper, and at which edge; 0 when it does not.
struct PastEdge {
  const char* edge = "";
  double by = 0;
};

PastEdge PastEdgeOf(const Stock& stock, const LabelCorner& corner) {
  const PastEdge edges[] = {{"left", -corner.x},
                            {"top", -corner.y},
                            {"right", corner.x + stock.labelWidth - stock.pageWidth},
                            {"bottom", corner.y + stock.labelHeight - stock.pageHeight}};
  PastEdge most;
  for (const PastEdge& edge : edges) {
    if (edge.by > most.by) most = edge;
  }
  return most;
}

// ------------------------------------------------------------ the text area

// A rectangle from the label's top-left corner.
TextArea Box(double x, double y, double width, double height) { return {x, y, width, height, false}; }

TextArea Intersection(const TextArea& a, const TextArea& b) {
  const double left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const double right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  return Box(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

// The largest rectangle of a CD label above its hole, in the text's own
// directions: `width` along the lines, `height` down; the disc's edge kept
// `curved` from it, the hole margin-y below it, a side cut straight its own
// margin away. With
// the label's centre at the origin and y upwards, a rectangle from the
// hole's edge h up to t, as wide as the disc is at t, is 2 sqrt(R^2 - t^2)
// (t - h) in area, largest at t = (h + sqrt(h^2 + 8 R^2)) / 4. Where the
// label is cut at its sides, the rectangle is no wider than the cut and may
// be taller, up to where the disc is as wide as the cut; where it is cut
// above, no taller than that.
TextArea CdArea(const Stock& stock, double width, double height, Margins margins, double curved) {
  const double radius = stock.discRadius - curved;
  const double hole = stock.holeRadius + margins.y;
  const double halfWidth = width / 2 - margins.x;
  const double halfHeight = height / 2 - margins.y;
  if (!(radius > hole && halfWidth > 0)) return {};
  double top = (hole + std::sqrt(hole * hole + 8 * radius * radius)) / 4;
  if (halfWidth < radius) top = std::max(top, std::sqrt(radius * radius - halfWidth * halfWidth));
  top = std::min({top, halfHeight, radius});
  if (!(top > hole)) return {};
  const double across = std::min(std::sqrt(radius * radius - top * top), halfWidth);
  return Box(width / 2 - across, height / 2 - top, 2 * across, top - hole);
}

// The largest rectangle inside an ellipse of half-axes a and b whose
// corners stand `margin` inside its edge: a corner lies on the curve the
// edge makes moved inwards by the margin along its normal, at the angle
// that gives the most area (on the ellipse itself, at 1/sqrt(2) of each
// half-axis). Found by steps and then halving them; the area has one top.
TextArea EllipseArea(double a, double b, double margin) {
  const auto corner = [&](double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double normal = std::hypot(b * c, a * s);  // of the outward normal (b cos, a sin)
    return LabelCorner{a * c - margin * b * c / normal, b * s - margin * a * s / normal};
  };
  const auto area = [&](double angle) {
    const LabelCorner point = corner(angle);
    return point.x > 0 && point.y > 0 ? point.x * point.y : 0.0;
  };
  constexpr int kSteps = 256;
  double best = M_PI / 4, step = M_PI / 2 / kSteps;
  for (int n = 1; n < kSteps; ++n) {
    if (area(n * step) > area(best)) best = n * step;
  }
  for (; step > 1e-9; step /= 2) {
    if (area(best + step) > area(best)) {
      best += step;
    } else if (area(best - step) > area(best)) {
      best -= step;
    }
  }
  const LabelCorner point = corner(best);
  if (area(best) <= 0) return {};
  return Box(a - point.x, b - point.y, 2 * point.x, 2 * point.y);
}

// The text area of a label wholly on its paper, in the text's own
// directions: from the corner where its first line begins, x along the
// lines and y down them.
TextArea ShapeArea(const Stock& stock, Margins margins, bool turned) {
  const double width = turned ? stock.labelHeight : stock.labelWidth;
  const double height = turned ? stock.labelWidth : stock.labelHeight;
  const double curved = std::max(margins.x, margins.y);
  switch (stock.shape) {
    case StockShape::kRound: {
      TextArea area = Box(curved, curved, width - 2 * curved, width - 2 * curved);
      area.round = true;
      return area;
    }
    case StockShape::kEllipse:
      return EllipseArea(width / 2, height / 2, curved);
    case StockShape::kCd:
      return CdArea(stock, width, height, margins, curved);
    case StockShape::kRectangle:
      break;
  }
  return Box(margins.x, margins.y, width - 2 * margins.x, height - 2 * margins.y);
}

// A rectangle of the text's own directions on the page, from the label's
// top-left corner: turned, the text's first line begins at the label's
// bottom-left corner and runs up.
TextArea OnThePage(const Stock& stock, TextArea area, bool turned) {
  if (turned) {
    area = {area.y, stock.labelHeight - (area.x + area.width), area.height, area.width, area.round, true};
  }
  return area;
}

bool HasRoom(const TextArea& area, double leastRoom) {
  return !area.Empty() && area.width >= leastRoom && area.height >= leastRoom;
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

std::optional<std::string> StockProblem(const Stock& stock, StockFit fit) {
  const bool metric = stock.metric;
  if (!(stock.pageWidth > 0 && stock.pageHeight > 0)) return "its paper has no size";
  if (!(stock.pageWidth <= kLargestPaper + kRounding && stock.pageHeight <= kLargestPaper + kRounding)) {
    return "its paper is larger than PDF readers open (200 in, 5080 mm, a side)";
  }
  if (!(stock.labelWidth > 0 && stock.labelHeight > 0 && Finite(stock.labelWidth) && Finite(stock.labelHeight))) {
    return "its labels have no size";
  }
  if (stock.shape == StockShape::kCd && !(stock.holeRadius >= 0 && stock.holeRadius < stock.discRadius)) {
    return "its labels' hole is not inside the disc";
  }
  for (const StockGrid& grid : stock.grids) {
    if (grid.columns < 1 || grid.rows < 1) return "it has no labels";
    if (static_cast<long long>(grid.columns) * grid.rows > kMostLabelsPerPage) {
      return "it has more than " + Number(kMostLabelsPerPage) + " labels a page";
    }
  }
  if (stock.corners.empty()) return "it has no labels";
  if (stock.LabelsPerPage() > kMostLabelsPerPage) return "it has more than " + Number(kMostLabelsPerPage) + " labels a page";
  const double pastAllowed = fit == StockFit::kExact ? kRounding : kMostPastThePaper;
  const double overlapAllowed = fit == StockFit::kExact ? kRounding : kOverlap;
  for (std::size_t n = 0; n < stock.corners.size(); ++n) {
    const LabelCorner& corner = stock.corners[n];
    if (!(Finite(corner.x) && Finite(corner.y))) return "its labels do not fit its paper: " + LabelNamed(stock, n) + " is past it";
    const PastEdge past = PastEdgeOf(stock, corner);
    if (past.by > pastAllowed) {
      return "its labels do not fit its paper: " + LabelNamed(stock, n) + " passes the paper's " + past.edge +
             " edge by " + LengthText(past.by, metric);
    }
  }
  for (std::size_t a = 0; a < stock.corners.size(); ++a) {
    for (std::size_t b = a + 1; b < stock.corners.size(); ++b) {
      if (Overlap(stock, stock.corners[a], stock.corners[b], overlapAllowed)) {
        return "its labels overlap: " + LabelNamed(stock, a) + " and label " + Number(static_cast<int>(b) + 1) +
               " (the pitch is smaller than the label)";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> PastThePaper(const Stock& stock) {
  PastEdge most;
  for (const LabelCorner& corner : stock.corners) {
    const PastEdge past = PastEdgeOf(stock, corner);
    if (past.by > most.by) most = past;
  }
  if (most.by <= kPastTheEdge) return std::nullopt;
  return std::string("its labels pass the paper's ") + most.edge + " edge by up to " + LengthText(most.by, stock.metric);
}

TextArea LabelTextArea(const Stock& stock, std::size_t index, Margins margins, bool turned) {
  const TextArea area = OnThePage(stock, ShapeArea(stock, margins, turned), turned);
  const LabelCorner& corner = stock.corners[index];
  const bool onThePaper = PastEdgeOf(stock, corner).by <= kRounding;
  if (onThePaper || area.Empty()) return area;
  // The part of the label on the paper, inside the margins from the
  // paper's edges as from the label's; a circle cut so holds the square
  // inside it.
  TextArea whole = area;
  if (area.round) {
    const double side = area.width / std::sqrt(2.0);
    whole = Box(stock.labelWidth / 2 - side / 2, stock.labelWidth / 2 - side / 2, side, side);
  }
  const double acrossThePage = turned ? margins.y : margins.x;
  const double downThePage = turned ? margins.x : margins.y;
  const TextArea paper = Box(acrossThePage - corner.x, downThePage - corner.y, stock.pageWidth - 2 * acrossThePage,
                             stock.pageHeight - 2 * downThePage);
  TextArea part = Intersection(whole, paper);
  part.turned = turned;
  return part;
}

bool TallerThanWide(const Stock& stock) {
  const TextArea area = ShapeArea(stock, {}, false);
  return area.height > area.width;
}

Margins FitMargins(const Stock& stock, std::optional<double> x, std::optional<double> y, bool turned,
                   double leastRoom) {
  const auto with = [&](double own) { return Margins{x.value_or(own), y.value_or(own)}; };
  const auto roomWith = [&](double own) { return HasRoom(ShapeArea(stock, with(own), turned), leastRoom); };
  if ((x && y) || roomWith(stock.margin)) return with(stock.margin);
  if (!roomWith(0)) return with(0);
  // The room shrinks as the margin grows: the largest margin with room, to
  // a thousandth of a point.
  double low = 0, high = stock.margin;
  while (high - low > 1e-3) {
    const double middle = (low + high) / 2;
    (roomWith(middle) ? low : high) = middle;
  }
  return with(low);
}

std::string GeometryText(const Stock& stock, std::string_view paper, bool metric) {
  std::string text(paper);
  const int labels = stock.LabelsPerPage();
  text += ", " + Number(labels) + (labels == 1 ? " label of " : " labels of ");
  std::string width = LengthText(stock.labelWidth, metric);
  width.erase(width.rfind(' '));  // one unit after both: "63.5 x 38.1 mm"
  const std::string size = width + " x " + LengthText(stock.labelHeight, metric);
  switch (stock.shape) {
    case StockShape::kRound:
      text += LengthText(stock.labelWidth, metric) + " across, round";
      break;
    case StockShape::kEllipse:
      text += size + ", elliptical";
      break;
    case StockShape::kCd: {
      const std::string disc = LengthText(2 * stock.discRadius, metric) + " across";
      const bool cut = stock.labelWidth < 2 * stock.discRadius || stock.labelHeight < 2 * stock.discRadius;
      text += (cut ? size + ", CD of " + disc : disc + ", CD") + " with a hole of " +
              LengthText(2 * stock.holeRadius, metric);
      break;
    }
    case StockShape::kRectangle:
      text += size;
      break;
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

LabelTextLayout TextLayoutOf(const Stock& stock, bool turned) {
  const double width = turned ? stock.labelHeight : stock.labelWidth;
  const double labelHeight = turned ? stock.labelWidth : stock.labelHeight;
  // On a page of one label (a roll), the form runs on through the gap below
  // the label to the next one, as the printer feeds it: turned, to the
  // page's right edge.
  const double toThePagesEnd = turned ? stock.pageWidth - stock.corners[0].x : stock.pageHeight - stock.corners[0].y;
  const double height = stock.LabelsPerPage() == 1 ? std::max(labelHeight, toThePagesEnd) : labelHeight;
  const double across = std::min(1.0, width / (kColumnsThatMustFit * kCharacterPitch));
  const double down = std::min(1.0, height / (kLinesPerLabel * kLinePitch));
  LabelTextLayout layout;
  layout.characterPitch = kCharacterPitch * across;
  layout.linePitch = kLinePitch * down;
  layout.glyphScale = std::min(across, down);
  // The small allowance keeps a label of exactly 35 columns from losing the
  // last one to rounding.
  layout.columns = static_cast<int>(std::floor(width / layout.characterPitch + 1e-6));
  return layout;
}

}  // namespace korvan
