#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvan {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StandardInputClosed() {
  static const bool closed = fcntl(STDIN_FILENO, F_GETFD) < 0 && errno == EBADF;
  return closed;
}

}  // namespace korvan
