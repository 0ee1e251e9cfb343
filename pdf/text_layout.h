#pragma once
// The label layout: where one label's lines stand inside its text frame,
// the rectangle the label leaves for text (its text area, turned with the
// text). Pure arithmetic: the font's measures and each line's width are
// given.
//
// A print run has one text size, the largest (up to size=, 14 pt unless
// told) at which five lines fit down the frame at the font's own line
// height. A label whose longest line is wider than the frame at that size
// is set smaller, down to 5 pt; a line still too wide there is cut by the
// caller. The lines stand as a block centred down the frame (empty lines
// at the label's end do not count); each line starts at the frame's left
// edge, or its right edge for a right-to-left line, or is centred across
// under align=centre. On a round label the block's own extent, as wide as
// its longest line, is fitted inside the circle and centred in it.
//
// A frame has an origin and the direction of its lines on the page, so
// that text may be set turned; everything here is in the frame's own
// coordinates, x across from its left edge and y down from its top.

#include "pdf/stock.h"
#include "pdf/stock_setting.h"

namespace korvan {

struct TextFrame {
  double x = 0, y = 0;           // the frame's top-left corner on the page
  double width = 0, height = 0;  // across and down, in its own directions
  // The direction of its lines on the page, a unit vector; down is this
  // turned a quarter clockwise (on the page, whose y grows downwards).
  double acrossX = 1, acrossY = 0;
  // The text stands inside the circle the frame's square holds.
  bool round = false;
};

// The page point of the frame's point (u across, v down).
struct PagePoint {
  double x = 0, y = 0;
};
PagePoint OnPage(const TextFrame& frame, double u, double v);

// The frame of a text area (LabelTextArea) of the label whose top-left
// corner is at x, y on the page: upright, the area itself; turned, its lines
// run up from its bottom-left corner, so that it is as wide as the area is
// high.
TextFrame TextFrameOf(const TextArea& area, double x, double y);

// A font's measures, in ems: above and below the baseline (both positive),
// and from one baseline to the next as the font sets lines.
struct LineMetrics {
  double ascent = 0, descent = 0, height = 0;
};

// The height of one line of the smallest text, kSmallestTextSize, from its
// ascent to its descent: the least room a stock's own margin leaves
// (FitMargins), and the lowest frame whose line is not set smaller still.
double SmallestLineHeight(const LineMetrics& font);

// The run's size: the largest up to `largest` at which five lines of
// `font` fit down `frame`, and at least kSmallestTextSize.
double RunTextSize(const TextFrame& frame, const LineMetrics& font, double largest);

struct LabelTextPlace {
  double size = 0;           // the label's text size, points
  double firstBaseline = 0;  // down from the frame's top
  double linePitch = 0;      // from one baseline to the next
  // The block's room across, from `left`: a line wider is cut. All of a
  // rectangle's frame; on a round one the block's own width, or where the
  // block cannot fit the circle at 5 pt, the circle's chord at its height.
  double left = 0, across = 0;
};

// `longest`: the widest line's width in ems (at 1 pt); `lines`: the
// label's lines, empty ones at its end not counted (at least 1). More than
// five lines are set smaller to fit down, and past 5 pt closed up; a frame
// lower than SmallestLineHeight sets its text smaller still.
LabelTextPlace PlaceLabelText(const TextFrame& frame, const LineMetrics& font, double runSize, double longest,
                              int lines);

// Where a line of `width` points starts across the frame.
double LineStart(const TextFrame& frame, const LabelTextPlace& place, TextAlign align, bool rightToLeft,
                 double width);

}  // namespace korvan
