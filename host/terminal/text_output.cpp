#include "host/terminal/text_output.h"

#include "codepage/cp437.h"
#include "host/process/write_all.h"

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

int TextOutput::WriteLastPicture(int fd) const {
  if (!shown_) return 0;
  const std::string text = ScreenText(last_);
  int error = 0;
  WriteAll(fd, text.data(), text.size(), error);
  return error;
}

}  // namespace korvan
