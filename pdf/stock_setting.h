#pragma once
// The setting KORVAN_LABELS: the stock the PDF label printer prints on and
// how. It is a stock, then options after commas in any order:
//
//   a stock      a built-in name ("5160", "l7160"), a brand and part of
//                gLabels' catalogue ("avery 5160", "Herma-4283"; "\\," for
//                a comma in the name), or a custom stock's items: paper=,
//                width=, height=, columns=, rows=, left=, top=, hpitch=,
//                vpitch=
//   start=N      the first print begins on label N of the sheet
//   outline      every label's edge drawn, for a test print
//   margin=L     the margin inside each label (else the stock's)
//   margin-x=L   the margin before and after each line, and above and
//   margin-y=L   below the block, along the text whichever way it is
//                turned; each wins over margin= on its sides
//   rotate=      auto (the default): a label taller than it is wide has its
//                text turned a quarter anticlockwise, its lines up the
//                label; yes: every label's; no: none
//   offset-x=L   everything printed moved right (down for offset-y);
//   offset-y=L   negative: left (up), to meet a printer's feed
//   layout=      label (the default): each label's lines typeset inside its
//                margin; form: the continuous form of a text printer, 10
//                characters and 6 lines to the inch
//   font=NAME    the label layout's font family (else fontconfig's sans-serif)
//   size=L       the label layout's largest text size (else 14pt)
//   align=       left (the default): lines from the inner left margin, a
//                right-to-left line from the right one; centre (center):
//                each line centred across
//
// Lengths carry their unit: mm, in or pt. Each option is given once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/stock.h"
#include "pdf/stock_catalogue.h"

namespace korvan {

enum class TextLayoutKind { kLabel, kForm };
enum class TextAlign { kLeft, kCentre };
// rotate=: the text turned a quarter anticlockwise on a label taller than
// it is wide, on every label, or on none.
enum class TextTurn { kAuto, kTurned, kUpright };

// The label layout's text sizes: the largest by default, and the smallest
// size= may name and a long line may be set in before it is cut.
inline constexpr double kDefaultLargestTextSize = 14;  // points
inline constexpr double kSmallestTextSize = 5;
inline constexpr double kLargestTextSizeSetting = 72;
// fontconfig's generic family: DejaVu Sans or Noto Sans on Debian.
inline constexpr std::string_view kDefaultFontFamily = "sans-serif";

struct StockSetting {
  Stock stock = RollStock();
  int start = 1;         // the first run's first label, 1 to the labels a page
  bool outline = false;  // draw every label's edge, for a test print
  std::optional<double> margin;   // margin=, else the stock's own
  std::optional<double> marginX;  // margin-x=, else margin=
  std::optional<double> marginY;  // margin-y=, else margin=
  TextTurn rotate = TextTurn::kAuto;
  double offsetX = 0, offsetY = 0;
  TextLayoutKind layout = TextLayoutKind::kLabel;
  std::string fontFamily = std::string(kDefaultFontFamily);  // font=, as typed
  double largestTextSize = kDefaultLargestTextSize;           // size=
  TextAlign align = TextAlign::kLeft;

  // Whether its labels' text is turned (rotate=, and on auto the stock's
  // shape: TallerThanWide).
  bool Turned() const;
  // The margins in force: margin-x= and margin-y=, else margin=, else the
  // stock's own, made smaller on the sides it applies to where it would
  // leave less than `leastRoom` either way (FitMargins).
  Margins MarginsIn(double leastRoom) const;
};

// A setting, or the one-line message that says what is wrong with it.
struct StockSettingResult {
  std::optional<StockSetting> setting;
  std::string message;
  // For a setting that can be used: what to tell once all the same, in one
  // line (a catalogue's labels that pass their paper); empty for most.
  std::string notice;
};

// Gives the catalogue, read when it is first asked for: only a brand and
// part needs it.
using CatalogueSource = std::function<const StockCatalogue&()>;

// Empty text is the default, the roll. A built-in name always means the
// built-in; a brand and part means the catalogue's entry when the catalogue
// has it, else the built-in of that part when there is one.
StockSettingResult ParseStockSetting(std::string_view text, const CatalogueSource& catalogue);

// The text of KORVAN_LABELS; empty when it is unset.
std::string StockSettingFromEnvironment();

// One line a built-in stock, "  name  description", for --help.
std::string StockList();

// The Debian package that holds gLabels' catalogue, for messages.
inline constexpr std::string_view kCataloguePackage = "glabels-data";

}  // namespace korvan
