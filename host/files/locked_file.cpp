#include "host/files/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/files/regular_file.h"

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

bool StillNamed(int at, const std::string& path, const struct stat& status) {
  struct stat named {};
  return fstatat(at, path.c_str(), &named, 0) == 0 && named.st_dev == status.st_dev && named.st_ino == status.st_ino;
}

LockedFile OpenLocked(int at, const std::string& path, bool create) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const RegularFile opened = OpenRegularFile(at, path, O_WRONLY | (create ? O_CREAT : 0));
    if (opened.fd < 0) return Failure(opened.failure, opened.error);
    const int fd = opened.fd;
    LockedFile locked;
    locked.status = opened.status;
    int taken;
    do {
      taken = flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    // A file system that keeps no locks at all is written without one.
    if (taken != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return Failure(FileFailure::kLocked, EWOULDBLOCK);
    }
    if (StillNamed(at, path, locked.status)) {
      locked.fd = fd;
      return locked;
    }
    close(fd);
  }
  return Failure(FileFailure::kLocked, EBUSY);
}

}  // namespace korvan
