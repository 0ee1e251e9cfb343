#pragma once
// The signals of the commands that run without the screen, which do not go
// through the terminal program's set-up.

#include <string>

namespace korvan {

// SIGXFSZ is ignored: a write past the file-size limit (ulimit -f) then
// fails with EFBIG and is reported as a full disk, where the signal would
// end the command with a temporary file left behind. SIGPIPE takes its
// default action whatever the command inherited: a reader that stops early
// (korvan export X | head) ends the command quietly, as it ends any filter.
void SetCommandSignals();

// While it lives, a signal that ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT; not one the command was started with ignored) first removes the
// file at `path`, then ends the process as it would have. For a temporary
// file that must not outlive an interrupted command. One at a time.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::string& path);
  // Puts back the actions found.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file is no longer to be removed (it has taken its place).
  void Disarm();
};

}  // namespace korvan
