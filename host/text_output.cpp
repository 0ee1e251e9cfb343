#include "host/text_output.h"

#include <unistd.h>

#include <cerrno>

#include "host/cp437.h"

namespace korvan {

std::string ScreenText(const TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    // Codes 0 and 32 both show as a space; 255 is a no-break space and stays.
    int last = kColumns;
    while (last >= 1 && (screen.CellAt(row, last).code == 32 || screen.CellAt(row, last).code == 0)) --last;
    for (int column = 1; column <= last; ++column) AppendGlyphUtf8(screen.CellAt(row, column).code, text);
    text += '\n';
  }
  return text;
}

void TextOutput::WriteLastPicture(int fd) const {
  if (!shown_) return;
  const std::string text = ScreenText(last_);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // a closed pipe or full disk: nothing more can be told
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace korvan
