#include "pdf/label_outline.h"

#include <algorithm>
#include <cmath>

namespace korvan {
namespace {

// Steps around a cut disc: its straight parts come out exact, and a step's
// chord stays within a few micrometres of a CD's rim.
constexpr int kRimSteps = 720;

void AddEllipse(cairo_t* cr, double centreX, double centreY, double halfWidth, double halfHeight) {
  cairo_save(cr);
  cairo_translate(cr, centreX, centreY);
  cairo_scale(cr, halfWidth, halfHeight);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);  // the path stays; the stroke's width is the page's
}

// A disc cut to a rectangle: each point of its rim held to the rectangle
// traces the edge of what the two have in common.
void AddCutDisc(cairo_t* cr, double centreX, double centreY, double radius, double halfWidth, double halfHeight) {
  cairo_new_sub_path(cr);
  for (int step = 0; step < kRimSteps; ++step) {
    const double angle = 2 * M_PI * step / kRimSteps;
    const double x = std::clamp(radius * std::cos(angle), -halfWidth, halfWidth);
    const double y = std::clamp(radius * std::sin(angle), -halfHeight, halfHeight);
    cairo_line_to(cr, centreX + x, centreY + y);
  }
  cairo_close_path(cr);
}

}  // namespace

void AddShapeOutline(cairo_t* cr, const Stock& stock, double x, double y, double inset) {
  const double centreX = x + stock.labelWidth / 2, centreY = y + stock.labelHeight / 2;
  if (stock.shape == StockShape::kEllipse) {
    AddEllipse(cr, centreX, centreY, stock.labelWidth / 2 - inset, stock.labelHeight / 2 - inset);
    return;
  }
  if (stock.shape != StockShape::kCd) return;
  const double radius = stock.discRadius - inset;
  const double halfWidth = stock.labelWidth / 2 - inset, halfHeight = stock.labelHeight / 2 - inset;
  if (halfWidth < radius || halfHeight < radius) {
    AddCutDisc(cr, centreX, centreY, radius, halfWidth, halfHeight);
  } else {
    cairo_new_sub_path(cr);
    cairo_arc(cr, centreX, centreY, radius, 0, 2 * M_PI);
  }
  // The hole's edge, just outside it, on the label.
  cairo_new_sub_path(cr);
  cairo_arc(cr, centreX, centreY, stock.holeRadius + inset, 0, 2 * M_PI);
}

}  // namespace korvan
