#pragma once
// The display when standard output is not a terminal: nothing is drawn while
// the program runs; at its end the last picture is written as 25 lines of
// UTF-8 text with trailing blanks removed, and a write that fails is told.

#include <string>

#include "console/host_interfaces.h"
#include "console/text_screen.h"

namespace korvan {

// The picture as 25 lines of UTF-8, each ended by a line feed, without the
// blanks at the end of each line.
std::string ScreenText(const TextScreen& screen);

class TextOutput : public Display {
 public:
  void Present(const TextScreen& screen) override {
    last_ = screen;
    shown_ = true;
  }
  void PresentSoon(const TextScreen&) override {}
  void PresentHeld(const TextScreen&) override {}
  void Bell() override {}

  // Writes the last picture to fd; nothing when none was shown. Returns 0,
  // or the errno of the write that failed (a closed or full output).
  int WriteLastPicture(int fd) const;

 private:
  TextScreen last_;
  bool shown_ = false;
};

}  // namespace korvan
