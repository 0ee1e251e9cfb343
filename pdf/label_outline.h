#pragma once
// The outlines of the labels that are neither rectangles nor circles, for
// the outline option's test print: an ellipse, and a CD label's disc (cut
// straight where its label is narrower than it) with its hole.

#include <cairo.h>

#include "pdf/stock.h"

namespace korvan {

// Adds to the current path the edge of a label of `stock` (an ellipse or a
// CD label) whose top-left corner is at (x, y), `inset` inside it, as new
// sub-paths; the caller strokes them.
void AddShapeOutline(cairo_t* cr, const Stock& stock, double x, double y, double inset);

}  // namespace korvan
