#include "pdf/text_layout.h"

#include <algorithm>
#include <cmath>

namespace korvan {

LabelTextSetting SetLabelText(const LabelBox& box, const FontMetrics& font, int longest, int lines) {
  const double across = std::max(longest, kColumnsThatMustFit) * font.advance;  // ems
  const double lineHeight = font.ascent + font.descent;                       // ems, as the font sets lines
  const double down = std::max(lines, 1) * lineHeight;
  const double width = box.width - 2 * box.margin;
  const double height = box.height - 2 * box.margin;
  const double radius = width / 2;
  const bool round = box.shape == StockShape::kRound;

  double size = round ? 2 * radius / std::hypot(across, down) : std::min(width / across, height / down);
  size = std::clamp(size, kSmallestCharacterSize, kLargestCharacterSize);

  // The room the block has at that size: all of it on a rectangle; on a
  // circle the chord at the block's height, or the square inside the circle
  // when the block is taller than that square.
  double roomAcross = width, roomDown = height;
  if (round) {
    const double square = radius * std::sqrt(2.0);
    const double blockHeight = down * size;
    if (blockHeight <= square) {
      roomDown = 2 * radius;
      roomAcross = 2 * std::sqrt(radius * radius - blockHeight * blockHeight / 4);
    } else {
      roomDown = roomAcross = square;
    }
  }

  LabelTextSetting set;
  set.size = size;
  set.characterPitch = font.advance * size;
  set.linePitch = lineHeight * size;
  const int count = std::max(lines, 1);
  if (count * set.linePitch > roomDown + 1e-9 && count > 1) {
    set.linePitch = std::max(0.0, (roomDown - lineHeight * size) / (count - 1));
  }
  // The small allowance keeps a line that fits exactly from losing its last
  // character to rounding.
  set.columns = static_cast<int>(std::floor(roomAcross / set.characterPitch + 1e-6));
  const double blockWidth = std::min(longest, set.columns) * set.characterPitch;
  const double blockHeight = (count - 1) * set.linePitch + lineHeight * size;
  set.left = box.x + box.width / 2 - blockWidth / 2;
  set.firstBaseline = box.y + box.height / 2 - blockHeight / 2 + font.ascent * size;
  return set;
}

}  // namespace korvan
