#pragma once
// The label stock the PDF label printer lays its labels onto: its paper, the
// size and shape of a label, and where the labels stand on a page. All
// lengths are PostScript points (1/72 inch). A stock comes from the built-in
// table below, from gLabels' catalogue (stock_catalogue.h) or from a custom
// stock written in KORVAN_LABELS (stock_setting.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/length.h"

namespace korvan {

// A round label is a circle; an ellipse fills its label's width and height;
// a CD label is a disc with a hole in its middle, which may be cut straight
// at its sides (a business-card CD) where its width or height is less than
// its diameter.
enum class StockShape { kRectangle, kRound, kEllipse, kCd };

// Labels in rows and columns at one pitch; a stock has one or more.
struct StockGrid {
  int columns = 1, rows = 1;   // labels across and down
  double left = 0, top = 0;    // from the page's edges to the first label's
  double horizontalPitch = 0;  // from one label's left edge to the next one's
  double verticalPitch = 0;    // from one label's top edge to the one below's
};

// A label's top-left corner on its page.
struct LabelCorner {
  double x = 0, y = 0;
};

// The inner margin every stock gets unless it or the setting names another:
// what gLabels' catalogue gives address labels.
inline constexpr double kDefaultMargin = Inches(1.0 / 16);

struct Stock {
  std::string name;         // as KORVAN_LABELS names it: "5160", "Avery L7160", "custom"
  std::string description;  // one line for the listings
  double pageWidth = 0, pageHeight = 0;
  // Of a round label its diameter both; of a CD its disc's, or less where
  // the disc is cut; of an ellipse its axes.
  double labelWidth = 0, labelHeight = 0;
  StockShape shape = StockShape::kRectangle;
  double discRadius = 0, holeRadius = 0;   // a CD's, centred in its label
  double margin = kDefaultMargin;  // inside every label's edge
  bool metric = false;             // its lengths are best told in mm
  std::vector<StockGrid> grids;
  // Every label of a page, in the order they are printed: top to bottom,
  // and left to right along a row. Made by PlaceLabels.
  std::vector<LabelCorner> corners;

  int LabelsPerPage() const { return static_cast<int>(corners.size()); }
};

// Fills `stock.corners` from its grids. A stock made by hand must be given
// its corners so before it is used.
void PlaceLabels(Stock& stock);

// How closely a stock's labels must keep to its paper and to each other.
enum class StockFit {
  // Typed by hand (a custom stock): every label on its paper, none
  // overlapping another, to the rounding of the arithmetic.
  kExact,
  // A catalogue's template, whose lengths are rounded and whose labels may
  // run to the paper's edge and past it: a label may pass the paper by up
  // to kMostPastThePaper (its text is then kept on the paper, and
  // PastThePaper tells it), and two may overlap by a sliver.
  kCatalogue,
};

inline constexpr double kMostPastThePaper = Millimetres(5);
// PDF readers open pages of up to 14,400 units a side.
inline constexpr double kLargestPaper = Inches(200);

// Why the stock cannot be printed on, in one line, or nothing: a label that
// is not on its paper, two labels that overlap, a size that is not above
// zero or not finite, a paper larger than PDF readers open, or more labels
// a page than anyone sells.
std::optional<std::string> StockProblem(const Stock& stock, StockFit fit = StockFit::kExact);

// For a stock that passes the catalogue's check: how far its labels pass
// the paper, in one line to be told once ("its labels pass the paper's left
// edge by up to 1.3 mm"), or nothing when they pass it by no more than a
// catalogue's rounding.
std::optional<std::string> PastThePaper(const Stock& stock);

// ------------------------------------------------------------ the text area

// A label's margins in the directions of its text, whichever way it is
// turned: x before and after each line, y above and below the block.
struct Margins {
  double x = 0, y = 0;
};

// The part of a label that text may stand in, a rectangle on the page from
// the label's top-left corner: inside the margins, inside the part of the
// label on its paper, and on a CD label or an ellipse the largest rectangle
// the shape holds (on a CD above the hole as the text stands, so beside it
// on the page where the text is turned). A round label on its paper keeps
// its circle: its area is the square the circle inside the margin stands
// in, and the text's block is fitted to that circle. A curved edge keeps
// the larger of the two margins from the text; a straight one its own.
struct TextArea {
  double x = 0, y = 0, width = 0, height = 0;
  bool round = false;
  // The text turned a quarter anticlockwise: its lines run up the page,
  // the first at the area's left.
  bool turned = false;

  bool Empty() const { return !(width > 0 && height > 0); }
};

// Of label `index` of a page (in the order of printing), its text turned or
// upright.
TextArea LabelTextArea(const Stock& stock, std::size_t index, Margins margins, bool turned);

// Whether the text area of the stock's labels, upright and without a
// margin, is taller than it is wide (a DYMO address label as its printer
// feeds it, a CD label's rectangle above the hole never): the labels whose
// text rotate=auto turns.
bool TallerThanWide(const Stock& stock);

// The margins in force where the stock's own margin applies to the sides
// that `x` and `y` leave unnamed: the stock's own margin, made smaller where
// it would leave less than `leastRoom` either way on a label wholly on its
// paper, to the largest that does not, or 0 where none does. A named side
// is kept as it is; a stock's margin that leaves room too.
Margins FitMargins(const Stock& stock, std::optional<double> x, std::optional<double> y, bool turned,
                   double leastRoom);

// A description of the geometry for a listing, such as "A4, 21 labels of
// 63.5 x 38.1 mm, 3 across, 7 down"; `paper` names the paper.
std::string GeometryText(const Stock& stock, std::string_view paper, bool metric);

// ------------------------------------------------------------ the built-ins

// One entry of the table that is compiled in: needs no file at run time.
struct BuiltInStock {
  std::string_view name;         // lower case
  std::string_view description;  // in the stock's own units
  double pageWidth = 0, pageHeight = 0;
  double labelWidth = 0, labelHeight = 0;
  int columns = 1, rows = 1;
  double top = 0, left = 0;
  double horizontalPitch = 0, verticalPitch = 0;
};

// The roll first: it is the default. Sheets with their makers' published
// sizes; each is sold under the same number by makers of compatible labels.
inline constexpr std::array<BuiltInStock, 9> kBuiltInStocks = {{
    {"roll", "15/16 x 3-1/2 in on a 1 in pitch, one a page (the default)", Inches(3.5), Inches(1), Inches(3.5),
     Inches(15.0 / 16), 1, 1, 0, 0, Inches(3.5), Inches(1)},
    {"5160", "US Letter, 30 labels of 2-5/8 x 1 in, 3 across, 10 down", Inches(8.5), Inches(11), Inches(2.625),
     Inches(1), 3, 10, Inches(0.5), Inches(0.1875), Inches(2.75), Inches(1)},
    {"5161", "US Letter, 20 labels of 4 x 1 in, 2 across, 10 down", Inches(8.5), Inches(11), Inches(4), Inches(1), 2,
     10, Inches(0.5), Inches(0.15625), Inches(4.1875), Inches(1)},
    {"5163", "US Letter, 10 labels of 4 x 2 in, 2 across, 5 down", Inches(8.5), Inches(11), Inches(4), Inches(2), 2, 5,
     Inches(0.5), Inches(0.15625), Inches(4.1875), Inches(2)},
    {"5167", "US Letter, 80 labels of 1-3/4 x 1/2 in, 4 across, 20 down", Inches(8.5), Inches(11), Inches(1.75),
     Inches(0.5), 4, 20, Inches(0.5), Inches(0.3), Inches(2.05), Inches(0.5)},
    {"l7160", "A4, 21 labels of 63.5 x 38.1 mm, 3 across, 7 down", Millimetres(210), Millimetres(297),
     Millimetres(63.5), Millimetres(38.1), 3, 7, Millimetres(15.15), Millimetres(7.21), Millimetres(66.04),
     Millimetres(38.1)},
    {"l7161", "A4, 18 labels of 63.5 x 46.6 mm, 3 across, 6 down", Millimetres(210), Millimetres(297),
     Millimetres(63.5), Millimetres(46.6), 3, 6, Millimetres(8.7), Millimetres(7.21), Millimetres(66.04),
     Millimetres(46.6)},
    {"l7163", "A4, 14 labels of 99.1 x 38.1 mm, 2 across, 7 down", Millimetres(210), Millimetres(297),
     Millimetres(99.1), Millimetres(38.1), 2, 7, Millimetres(15.15), Millimetres(4.65), Millimetres(101.6),
     Millimetres(38.1)},
    {"l7651", "A4, 65 labels of 38.1 x 21.2 mm, 5 across, 13 down", Millimetres(210), Millimetres(297),
     Millimetres(38.1), Millimetres(21.2), 5, 13, Millimetres(10.7), Millimetres(4.75), Millimetres(40.6),
     Millimetres(21.2)},
}};

// The built-in stock of that name (lower case), or nothing.
std::optional<Stock> BuiltInStockNamed(std::string_view name);
// The default: the roll.
Stock RollStock();

// ------------------------------------------------------------- the layout

// Where a label of a run goes: its page and its top-left corner.
struct LabelPlace {
  std::int64_t page = 0;  // from 0
  double x = 0, y = 0;
};

// The place of `slot`, counted from 0 at the first label of the first page
// in the stock's order of printing.
LabelPlace PlaceOfSlot(const Stock& stock, std::int64_t slot);

// How the continuous form (layout=form) sets text on a label of the stock:
// 10 characters and 6 lines to the inch from the label's top-left corner,
// or, `turned`, from its bottom-left corner up the label, its lines a
// quarter anticlockwise, as a label fed sideways takes the form.
// Where 35 characters do not fit across, the columns come closer so that
// they do; where 6 lines do not fit down the label (on a page of one label,
// a roll, down to the page's end, or its right edge when turned), the lines
// do. The glyphs shrink with the
// tighter of the two, so they never overlap.
struct LabelTextLayout {
  double characterPitch = 0;  // points from one column to the next
  double linePitch = 0;       // points from one line to the next
  double glyphScale = 1;      // glyph size beside that at 10 to the inch
  int columns = 0;            // whole characters across the label; the rest is cut
};

inline constexpr int kLinesPerLabel = 6;        // one inch of the form at 6 lines to the inch
inline constexpr int kColumnsThatMustFit = 35;  // the 3-1/2 inch label at 10 to the inch

LabelTextLayout TextLayoutOf(const Stock& stock, bool turned = false);

}  // namespace korvan
