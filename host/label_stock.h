#pragma once
// The label stock the PDF label printer lays its labels onto: the roll of
// single labels, or a sheet of labels on US Letter or A4, as the setting
// KORVAN_LABELS names it. All lengths are PostScript points (1/72 inch).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;

constexpr double Inches(double inches) { return inches * kPointsPerInch; }
constexpr double Millimetres(double millimetres) { return millimetres * kPointsPerMillimetre; }

struct LabelStock {
  std::string_view name;         // as typed in KORVAN_LABELS, lower case
  std::string_view description;  // one line for --help, in the stock's own units
  double pageWidth = 0, pageHeight = 0;
  double labelWidth = 0, labelHeight = 0;
  int columns = 1, rows = 1;       // labels across and down a page
  double top = 0, left = 0;        // from the page's edges to the first label's
  double horizontalPitch = 0;      // from one label's left edge to the next one's
  double verticalPitch = 0;        // from one label's top edge to the one below's
  constexpr int LabelsPerPage() const { return columns * rows; }
};

// The roll first: it is the default. Sheets with their makers' published
// sizes; each is sold under the same number by makers of compatible labels.
inline constexpr std::array<LabelStock, 9> kLabelStocks = {{
    {"roll", "3-1/2 x 1 in, one label a page (the default)", Inches(3.5), Inches(1), Inches(3.5), Inches(1), 1, 1, 0, 0,
     Inches(3.5), Inches(1)},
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

// What KORVAN_LABELS chose.
struct LabelSetting {
  const LabelStock* stock = &kLabelStocks[0];
  int start = 1;         // the first run's first label, 1 to the labels a page
  bool outline = false;  // draw every label's edge, for a test print
};

// A setting, or the one-line message that says what is wrong with it.
struct LabelSettingResult {
  std::optional<LabelSetting> setting;
  std::string message;
};

// "roll" or a stock's name (any case), then options after commas: start=N,
// outline. Empty text is the default, the roll.
LabelSettingResult ParseLabelSetting(std::string_view text);

// The text of KORVAN_LABELS; empty when it is unset.
std::string LabelSettingTextFromEnvironment();

// One line a stock, "  name  description", for --help and the manual.
std::string LabelStockList();

// ------------------------------------------------------------- the layout

// Where a label of a run goes: its page and its top-left corner.
struct LabelPlace {
  std::int64_t page = 0;  // from 0
  double x = 0, y = 0;
};

// The place of `slot`, counted from 0 at the first label of the first page,
// left to right and then top to bottom.
LabelPlace PlaceOfSlot(const LabelStock& stock, std::int64_t slot);

// How text is set on a label of the stock: 10 characters and 6 lines to the
// inch, as on the form. Where 35 characters do not fit across, the columns
// come closer so that they do; where 6 lines do not fit down, the lines do.
// The glyphs shrink with the tighter of the two, so they never overlap.
struct LabelTextLayout {
  double characterPitch = 0;  // points from one column to the next
  double linePitch = 0;       // points from one line to the next
  double glyphScale = 1;      // glyph size beside that at 10 to the inch
  int columns = 0;            // whole characters across the label; the rest is cut
};

inline constexpr int kLinesPerLabel = 6;        // one inch of the form at 6 lines to the inch
inline constexpr int kColumnsThatMustFit = 35;  // the 3-1/2 inch label at 10 to the inch

LabelTextLayout TextLayoutOf(const LabelStock& stock);

}  // namespace korvan
