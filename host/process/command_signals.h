#pragma once
// The signals of the commands that run without the screen (import, export),
// which do not go through the terminal program's set-up. They end on the
// same signals as the program (EndingSignals, and SIGINT, which is a break
// only on the screen), each by the signal's own default action once a file
// that must not outlive them is removed.

#include <signal.h>

#include <string>

namespace korvan {

// What a write to a pipe whose reader has gone does to a command.
enum class PipeEnd {
  // SIGPIPE takes its default action: a reader that stops early
  // (korvan export X | head) ends the command quietly, as it ends any filter.
  kEndsTheCommand,
  // SIGPIPE is ignored: a closed standard error is no reason to leave a new
  // list half made; the write fails and the command goes on to its end.
  kFailsTheWrite,
};

// Sets SIGPIPE as `pipe` says, whatever the command inherited, and ignores
// SIGXFSZ: a write past the file-size limit (ulimit -f) then fails with
// EFBIG and is reported as a full disk, where the signal would end the
// command with a temporary file left behind.
void SetCommandSignals(PipeEnd pipe);

// While it lives, a signal that ends the command (every one of
// EndingSignals and SIGINT, but one the command was started with ignored)
// first removes the file at `path`, then ends the process as it would have.
// For a temporary file that must not outlive an interrupted command. One at
// a time.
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

// While it lives, the signals that end a command are held back (blocked),
// to be taken when it ends: for a step that must not be cut in two, such as
// making a file and arming its removal. errno is kept.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
  bool held_ = false;  // the mask was changed, and is put back
};

}  // namespace korvan
