#include "host/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/file_failures.h"

namespace korvan {
namespace {

// Times the name is opened again when the file it gave was renamed away.
constexpr int kAttempts = 4;

LockedFile Failure(FileFailure failure, int error) {
  LockedFile locked;
  locked.failure = failure;
  locked.error = error;
  return locked;
}

}  // namespace

LockedFile OpenLocked(int at, const std::string& path, bool create) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd;
    do {
      fd = openat(at, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int error = errno;
      // A FIFO without a reader (ENXIO), a device without its driver: no file.
      if (error == ENXIO || error == ENODEV) return Failure(FileFailure::kAccessDenied, error);
      return Failure(FileFailureFromErrno(error), error);
    }
    LockedFile locked;
    if (fstat(fd, &locked.status) != 0 || !S_ISREG(locked.status.st_mode)) {
      const bool directory = S_ISDIR(locked.status.st_mode);
      close(fd);
      return Failure(FileFailure::kAccessDenied, directory ? EISDIR : EACCES);
    }
    // A regular file is written as files are, waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int taken;
    do {
      taken = flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    // A file system that keeps no locks at all is written without one.
    if (taken != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return Failure(FileFailure::kLocked, EWOULDBLOCK);
    }
    struct stat named {};
    if (fstatat(at, path.c_str(), &named, 0) == 0 && named.st_dev == locked.status.st_dev &&
        named.st_ino == locked.status.st_ino) {
      locked.fd = fd;
      return locked;
    }
    close(fd);
  }
  return Failure(FileFailure::kLocked, EBUSY);
}

}  // namespace korvan
