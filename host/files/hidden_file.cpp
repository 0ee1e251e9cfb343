#include "host/files/hidden_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace korvan {

int MakeHiddenFile(const std::function<std::string(unsigned)>& nameOf, std::string& made, int& error, int tries) {
  error = EEXIST;
  for (unsigned n = 0; n < static_cast<unsigned>(tries); ++n) {
    std::string candidate = nameOf(n);
    int fd;
    do {
      fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      made = std::move(candidate);
      error = 0;
      return fd;
    }
    error = errno;
    if (error != EEXIST) return -1;
  }
  return -1;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) == 0) return 0;
  // Under both names is not renamed: the second taken back, the failure
  // given, so that the caller's own removal of `from` leaves nothing. Where
  // even that is refused the file is in place, its hidden name left as a
  // crash would leave it: the caller must not say that nothing changed.
  const int error = errno;
  return unlink(to.c_str()) == 0 ? error : 0;
}

}  // namespace korvan
