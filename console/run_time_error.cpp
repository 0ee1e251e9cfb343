#include "console/run_time_error.h"

namespace korvan {

RunTimeError::RunTimeError(int errorNumber, std::source_location where) : number(errorNumber) {
  // The segment comes from the file name, the offset from the line.
  segment = PlaceSegment(where.file_name());
  offset = static_cast<std::uint16_t>(where.line());
}

std::uint16_t PlaceSegment(std::string_view sourceFile) {
  // The last two components: the compiler may give the path from any root.
  for (int slashes = 0, at = static_cast<int>(sourceFile.size()) - 1; at >= 0; --at) {
    if (sourceFile[static_cast<std::size_t>(at)] == '/' && ++slashes == 2) {
      sourceFile.remove_prefix(static_cast<std::size_t>(at) + 1);
      break;
    }
  }
  std::uint16_t hash = 0;
  for (const char c : sourceFile) hash = static_cast<std::uint16_t>(hash * 31u + static_cast<unsigned char>(c));
  return hash;
}

std::string_view ErrorMessage(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOverflow: return "Overflow";
    case kTypeMismatch: return "Type mismatch";
    case kDeviceTimeout: return "Device timeout";
    case kDeviceFault: return "Device fault";
    case kOutOfPaper: return "Out of paper";
    case kFileNotFound: return "File not found";
    case kFileAlreadyOpen: return "File already open";
    case kDeviceIoError: return "Device I/O error";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kBadFileName: return "Bad file name";
    case kTooManyFiles: return "Too many files";
    case kDeviceUnavailable: return "Device unavailable";
    case kPermissionDenied: return "Permission denied";
    case kDiskNotReady: return "Disk not ready";
    case kDiskMediaError: return "Disk-media error";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

}  // namespace korvan
