#include "pdf/text_layout.h"

#include <algorithm>
#include <cmath>

namespace korvan {
namespace {

constexpr int kLinesThatMustFit = 5;  // a label's lines

}  // namespace

PagePoint OnPage(const TextFrame& frame, double u, double v) {
  return {frame.x + u * frame.acrossX - v * frame.acrossY, frame.y + u * frame.acrossY + v * frame.acrossX};
}

TextFrame TextFrameOf(const LabelBox& box) {
  TextFrame frame;
  if (box.shape == StockShape::kRound) {
    const double side = (box.width - 2 * box.margin) / std::sqrt(2.0);
    frame.x = box.x + (box.width - side) / 2;
    frame.y = box.y + (box.height - side) / 2;
    frame.width = frame.height = side;
  } else {
    frame.x = box.x + box.margin;
    frame.y = box.y + box.margin;
    frame.width = box.width - 2 * box.margin;
    frame.height = box.height - 2 * box.margin;
  }
  return frame;
}

double RunTextSize(const TextFrame& frame, const LineMetrics& font, double largest) {
  const double fits = frame.height / (kLinesThatMustFit * font.height);
  return std::max(kSmallestTextSize, std::min(largest, fits));
}

LabelTextPlace PlaceLabelText(const TextFrame& frame, const LineMetrics& font, double runSize, double longest,
                              int lines) {
  const int count = std::max(lines, 1);
  double size = runSize;
  if (longest * size > frame.width) size = frame.width / longest;
  if (count * font.height * size > frame.height) size = std::min(size, frame.height / (count * font.height));
  size = std::max(size, kSmallestTextSize);
  // A frame too low for one line at the smallest size (a small label, a
  // label mostly off its paper) takes its line smaller still: the text
  // never stands past its frame.
  size = std::min(size, frame.height / (font.ascent + font.descent));

  LabelTextPlace place;
  place.size = size;
  place.linePitch = font.height * size;
  const double glyphs = (font.ascent + font.descent) * size;  // a line's own height
  if ((count - 1) * place.linePitch + glyphs > frame.height && count > 1) {
    place.linePitch = std::max(0.0, (frame.height - glyphs) / (count - 1));
  }
  const double block = (count - 1) * place.linePitch + glyphs;
  place.firstBaseline = (frame.height - block) / 2 + font.ascent * size;
  return place;
}

double LineStart(const TextFrame& frame, TextAlign align, bool rightToLeft, double width) {
  if (align == TextAlign::kCentre) return (frame.width - width) / 2;
  return rightToLeft ? frame.width - width : 0;
}

}  // namespace korvan
