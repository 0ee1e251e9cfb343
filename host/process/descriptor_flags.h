#pragma once
// A descriptor's status flags (O_NONBLOCK) changed with both calls checked:
// a F_GETFL that fails must not be written back as flags of -1.

#include <fcntl.h>

#include <cerrno>

namespace korvan {

// Sets the flags `add` and clears `remove` on the open file of `fd`. 0, or
// the errno of the call that failed.
inline int ChangeStatusFlags(int fd, int add, int remove) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  if (fcntl(fd, F_SETFL, (flags | add) & ~remove) != 0) return errno;
  return 0;
}

}  // namespace korvan
