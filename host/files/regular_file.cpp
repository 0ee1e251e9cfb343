#include "host/files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/process/descriptor_flags.h"
#include "host/files/file_failures.h"

namespace korvan {

RegularFile OpenRegularFile(int at, const std::string& path, int flags) {
  RegularFile file;
  int fd;
  do {
    fd = openat(at, path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    file.openRefused = true;
    file.error = errno;
    file.failure = file.error == ENXIO || file.error == ENODEV ? FileFailure::kAccessDenied : FileFailureFromErrno(file.error);
    return file;
  }
  if (fstat(fd, &file.status) != 0) {
    file.error = errno;
    file.failure = FileFailureFromErrno(file.error);
  } else if (!S_ISREG(file.status.st_mode)) {
    file.error = S_ISDIR(file.status.st_mode) ? EISDIR : EACCES;
    file.failure = FileFailure::kAccessDenied;
  } else if (const int error = ChangeStatusFlags(fd, 0, O_NONBLOCK); error != 0) {
    file.error = error;
    file.failure = FileFailureFromErrno(error);
  } else {
    file.fd = fd;
    return file;
  }
  close(fd);
  return file;
}

}  // namespace korvan
