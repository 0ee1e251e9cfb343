#pragma once
// The host's failures of file-system calls as the core's kinds: the one place
// errno values are read.

#include "console/host_interfaces.h"

namespace korvan {

// The kind of failure that errno `error` reports; kOther for a value the
// table does not name. ENOENT is "no such file": whether a directory on the
// path is missing is for the caller to find out.
FileFailure FileFailureFromErrno(int error);

}  // namespace korvan
