#include "host/process/told_failure.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "console/message_writer.h"
#include "host/process/write_all.h"

namespace korvan {

void TellFailure(std::string_view what, int error) {
  const std::string line = MessageLine(std::string(what).append(": ").append(std::strerror(error)));
  // Standard error that takes nothing has no one to tell.
  WriteAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace korvan
