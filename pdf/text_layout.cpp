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

TextFrame TextFrameOf(const TextArea& area, double x, double y) {
  if (area.turned) return {x + area.x, y + area.y + area.height, area.height, area.width, 0, -1, area.round};
  return {x + area.x, y + area.y, area.width, area.height, 1, 0, area.round};
}

double SmallestLineHeight(const LineMetrics& font) { return kSmallestTextSize * (font.ascent + font.descent); }

double RunTextSize(const TextFrame& frame, const LineMetrics& font, double largest) {
  const double fits = frame.height / (kLinesThatMustFit * font.height);
  return std::max(kSmallestTextSize, std::min(largest, fits));
}

LabelTextPlace PlaceLabelText(const TextFrame& frame, const LineMetrics& font, double runSize, double longest,
                              int lines) {
  const int count = std::max(lines, 1);
  const double lineEms = font.ascent + font.descent;  // a line's own height, ems
  double size = runSize;
  if (frame.round) {
    // The block's corners on the circle at most: its own width and its
    // height from the first line's ascent to the last one's descent.
    const double blockEms = (count - 1) * font.height + lineEms;
    size = std::min(size, frame.width / std::hypot(longest, blockEms));
  } else {
    if (longest * size > frame.width) size = frame.width / longest;
    if (count * font.height * size > frame.height) size = std::min(size, frame.height / (count * font.height));
  }
  size = std::max(size, kSmallestTextSize);
  // A frame too low for one line at the smallest size (a small label, a
  // label mostly off its paper) takes its line smaller still: the text
  // never stands past its frame.
  size = std::min(size, frame.height / lineEms);

  LabelTextPlace place;
  place.size = size;
  place.linePitch = font.height * size;
  const double glyphs = lineEms * size;
  // How low the block may be: the frame; in a circle, where the block
  // cannot fit at 5 pt, the square inside it, its chord then as wide.
  const double lowest = frame.round ? frame.height / std::sqrt(2.0) : frame.height;
  const bool fits = !frame.round || size * std::hypot(longest, (count - 1) * font.height + lineEms) <= frame.width;
  if (count > 1 && (count - 1) * place.linePitch + glyphs > (fits ? frame.height : lowest)) {
    place.linePitch = std::max(0.0, (lowest - glyphs) / (count - 1));
  }
  const double block = (count - 1) * place.linePitch + glyphs;
  place.firstBaseline = (frame.height - block) / 2 + font.ascent * size;
  place.across = frame.width;
  if (frame.round) {
    const double radius = frame.width / 2, half = std::min(block / 2, radius);
    place.across = std::min(longest * size, 2 * std::sqrt(radius * radius - half * half));
    place.left = (frame.width - place.across) / 2;
  }
  return place;
}

double LineStart(const TextFrame& frame, const LabelTextPlace& place, TextAlign align, bool rightToLeft,
                 double width) {
  if (align == TextAlign::kCentre) return (frame.width - width) / 2;
  return rightToLeft ? place.left + place.across - width : place.left;
}

}  // namespace korvan
