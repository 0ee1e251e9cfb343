#include "host/files/file_failures.h"

#include <cerrno>

namespace korvan {

FileFailure FileFailureFromErrno(int error) {
  switch (error) {
    case 0: return FileFailure::kNone;
    case ENOENT: return FileFailure::kNotFound;
    case ENOTDIR:
    case ELOOP: return FileFailure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return FileFailure::kAccessDenied;
    case EROFS: return FileFailure::kReadOnly;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: return FileFailure::kLocked;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFailure::kNoSpace;
    case EMFILE:
    case ENFILE: return FileFailure::kNoHandles;
    case EIO: return FileFailure::kIoError;
    case ENODEV:
    case ENXIO: return FileFailure::kNoDevice;
    case ENAMETOOLONG: return FileFailure::kNameTooLong;
    case ENOMEDIUM: return FileFailure::kNoMedium;
    case EMEDIUMTYPE: return FileFailure::kWrongMedium;
    default: return FileFailure::kOther;
  }
}

}  // namespace korvan
