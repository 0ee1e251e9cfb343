#include "host/standard_streams.h"

#include <unistd.h>

namespace korvan {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace korvan
