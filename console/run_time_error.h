#pragma once
// Numbered run-time errors. A failing operation throws RunTimeError; the screen
// loop catches it and runs the route in force, or writes the fatal report.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace korvan {

// The error numbers the program raises, named by their messages.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kTypeMismatch = 13,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kUnprintableError = 255,
};

// The fixed message of an error number; "Unprintable error" for a number
// without a message of its own.
std::string_view ErrorMessage(int number);

// Which part of the host an error came from, for the messages after the end.
enum class ErrorOrigin : std::uint8_t { kProgram, kPrinter, kFile };

// Thrown by the failing operation. The place names the step at which the
// error arose (the source file and line), for the fatal report.
struct RunTimeError {
  explicit RunTimeError(int errorNumber, std::source_location where = std::source_location::current());
  int number;
  std::uint16_t segment;
  std::uint16_t offset;
  ErrorOrigin origin = ErrorOrigin::kProgram;
  // Why the host failed, in its own words ("/dev/lp0: No such file or
  // directory"), for the messages after the end; empty when it gave none.
  std::string reason;
};

// The segment of an error's place: a hash of its source file's name from the
// folder that holds it ("files/file_channel.cpp"), so that the same step
// gives the same place in every build, wherever its tree stands.
std::uint16_t PlaceSegment(std::string_view sourceFile);

[[noreturn]] inline void Raise(int number, std::source_location where = std::source_location::current()) {
  throw RunTimeError(number, where);
}

// An error of the printer or of a file, with the host's reason for it.
[[noreturn]] inline void RaiseFrom(ErrorOrigin origin, int number, std::string reason,
                                   std::source_location where = std::source_location::current()) {
  RunTimeError error(number, where);
  error.origin = origin;
  error.reason = std::move(reason);
  throw error;
}

// The route in force when an error is raised. None at start; the route
// installed last stays in force for the rest of the run.
enum class ErrorRoute { kNone, kBackToMenu, kBadFilenameNotice };

}  // namespace korvan
