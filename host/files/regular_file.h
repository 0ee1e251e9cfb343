#pragma once
// The opening every label file gets, for reading or for writing: without
// waiting, as a FIFO without a writer or a reader would hold the program in
// open() where no key and no signal reaches it; then only a regular file is
// kept (a directory, a FIFO, a device such as /dev/zero, which would give
// bytes for ever, is refused as DOS refuses a directory), and it is read and
// written as files are, waiting.

#include <sys/stat.h>

#include <string>

#include "console/host_interfaces.h"

namespace korvan {

struct RegularFile {
  int fd = -1;                 // open, its reads and writes waiting; -1 on a failure
  bool openRefused = false;    // open() itself failed, with `error`
  FileFailure failure = FileFailure::kNone;
  int error = 0;               // the system's reason (errno); EISDIR or EACCES for no regular file
  struct stat status {};       // of the file opened
};

// Opens `path` (from the directory `at`, or AT_FDCWD) with `flags` (O_RDONLY,
// O_WRONLY | O_CREAT ...), new files made 0666 less the umask. A name that
// is there but cannot be opened at all (a FIFO without a reader gives ENXIO,
// a device without its driver ENODEV) is no file: kAccessDenied, as is
// anything but a regular file.
RegularFile OpenRegularFile(int at, const std::string& path, int flags);

}  // namespace korvan
