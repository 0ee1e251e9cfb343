#pragma once
// The one loop that writes every byte to a descriptor: the terminal's own
// sequences, the last picture, the file system's writes, a crash handler's
// reset. Async-signal-safe: it calls write() alone and saves nothing but
// errno, so a signal handler may use it.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace korvan {

// Writes the bytes, going on after a signal cuts a write short (EINTR),
// until all have gone or a write fails. Returns how many went; `error` is
// then 0, or the failing write's errno (ENOSPC for a write that took
// nothing: a regular file with no room left).
inline std::size_t WriteAll(int fd, const char* data, std::size_t size, int& error) {
  std::size_t done = 0;
  error = 0;
  while (done < size) {
    const ssize_t wrote = write(fd, data + done, size - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0) {
      error = ENOSPC;
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  return done;
}

// The same where only whether every byte went counts.
inline bool WriteAll(int fd, const char* data, std::size_t size) {
  int error = 0;
  return WriteAll(fd, data, size, error) == size;
}

}  // namespace korvan
