#include "host/process/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/process/told_failure.h"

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
    if (opened < 0) {
      // Left closed: the next descriptor opened would take its place.
      TellFailure("/dev/null could not be opened for the closed descriptor " + std::to_string(fd), errno);
      continue;
    }
    // The lowest free descriptor: `fd` itself, as those below it are open.
    if (opened != fd) {
      if (dup2(opened, fd) < 0) TellFailure("/dev/null could not be put on the closed descriptor " + std::to_string(fd), errno);
      close(opened);
    }
  }
}

}  // namespace korvan
