#pragma once
// The label layout: how one label's lines are set inside its margin. The
// lines stand as a block (each from the block's left edge, so that their
// columns line up) centred across and down the label, in the one character
// size that fits both ways: 35 characters across (or the longest line, if
// longer) and the label's lines down, at most 12 pt. Down to 5 pt the text
// is set smaller to fit; only past that are lines cut (across) or closed up
// (down). On a round label the block fits inside the circle the margin
// leaves. Pure arithmetic: the font's measures are given.

#include "pdf/stock.h"

namespace korvan {

inline constexpr double kLargestCharacterSize = 12;  // points: 10 characters to the inch
inline constexpr double kSmallestCharacterSize = 5;

// A monospaced font's measures, in ems.
struct FontMetrics {
  double advance = 0;  // of every glyph
  double ascent = 0;   // above the baseline
  double descent = 0;  // below it, positive
};

// One label on its page.
struct LabelBox {
  double x = 0, y = 0, width = 0, height = 0;  // of a round label, its square
  StockShape shape = StockShape::kRectangle;
  double margin = 0;
};

struct LabelTextSetting {
  double size = 0;            // the font's size, points
  double characterPitch = 0;  // from one column to the next
  double linePitch = 0;       // from one baseline to the next
  double left = 0;            // where column 0 of every line stands
  double firstBaseline = 0;   // the first line's baseline
  int columns = 0;            // characters that fit across; a longer line is cut
};

// `longest`: the characters of the longest line, blanks at its end not
// counted; `lines`: the label's lines, empty ones at its end not counted
// (at least 1).
LabelTextSetting SetLabelText(const LabelBox& box, const FontMetrics& font, int longest, int lines);

}  // namespace korvan
