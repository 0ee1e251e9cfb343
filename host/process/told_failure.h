#pragma once
// A system call that failed where no error of the program's own stands for
// it (setting a signal's action, opening a stream on /dev/null): told at
// once on standard error, as one message line, so that it never passes
// unseen. Not for a signal handler, nor while the terminal is the
// program's (the screen would take the line).

#include <string_view>

namespace korvan {

// "korvan: `what`: the system's words for `error`".
void TellFailure(std::string_view what, int error);

}  // namespace korvan
