#pragma once
// The lock every run of the program takes on a label file it writes, the
// file slot and the import alike: an exclusive flock, taken without
// waiting, on a regular file opened without waiting, held while the file is
// open. A second run that finds the lock taken leaves the file as it is.

#include <sys/stat.h>

#include <string>

#include "console/host_interfaces.h"

namespace korvan {

struct LockedFile {
  int fd = -1;  // open for writing and locked; -1 on a failure
  FileFailure failure = FileFailure::kNone;
  int error = 0;       // the system's reason for the failure (errno)
  struct stat status {};  // of the file locked
};

// Opens the regular file at `path` (from the directory `at`, or AT_FDCWD)
// for writing, with `create` making it where none is, and takes the lock.
// Never waits: a FIFO or a device there is refused as no file (kAccessDenied),
// and a lock another run holds is kLocked. A file that an import renamed
// away between the opening and the lock has no name any more, and lines
// written there would be lost: the name is opened again, a few times, and
// then kLocked. Nothing there without `create` is kNotFound. The file is
// not emptied.
LockedFile OpenLocked(int at, const std::string& path, bool create);

// The name `path` (from `at`) leads to the file whose status is `status`:
// the same file on the same device, not merely one like it. False once the
// file has been renamed away, removed, or another put in its place.
bool StillNamed(int at, const std::string& path, const struct stat& status);

}  // namespace korvan
