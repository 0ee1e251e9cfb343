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

void OpenClosedStandardStreams() {
  StandardInputClosed();
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only on all three: standard input is at its end, and a write to
    // standard output or error fails as it would have on the closed one,
    // so that a command still tells a reader that is not there.
    const int opened = open("/dev/null", O_RDONLY | O_NOCTTY);
    // The lowest free descriptor: `fd` itself, as those below it are open.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace korvan
