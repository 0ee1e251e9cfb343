#pragma once
// Runs the built program as a user would: in a pseudo-terminal of 80 x 25
// whose output is fed into libvterm, the terminal the tests read back. Keys
// are sent as a terminal sends them. Every wait is bounded; the program is
// killed when a run outlives its time.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/real_files.h"

struct VTerm;
struct VTermScreen;

namespace korvan::testing {

using namespace std::chrono_literals;

struct RunOptions {
  // The program to run (tests/e2e have it as KORVAN_BINARY).
  std::string binary;
  // Its arguments, after its name.
  std::vector<std::string> arguments;
  // Working directory; a fresh temporary one when empty.
  std::string directory;
  // Added to the small environment of the run (TERM, PATH, HOME, LANG).
  std::map<std::string, std::string> environment;
  std::string term = "xterm-256color";  // empty: TERM is not set
  int rows = 25;
  int columns = 80;
  // Standard input from a pipe holding these bytes instead of the terminal.
  std::optional<std::string> pipedInput;
  // With pipedInput: the pipe stays open for SendInput until CloseInput.
  bool keepInputOpen = false;
  // Standard input closed, as `korvan <&-` starts it.
  bool closeInput = false;
  // Soft limits set in the child before it starts (RLIMIT_FSIZE, as `ulimit
  // -f` sets it, RLIMIT_CORE ...): resource, bytes.
  std::vector<std::pair<int, unsigned long long>> limits;
  // Standard output to a pipe (read with CapturedOutput) instead of the terminal.
  bool captureOutput = false;
  // Run the program from this /bin/sh script, which names it as "$0", rather
  // than as the terminal's session leader: a script that says `set -m` is a
  // job-control shell, which stop signals need (the kernel drops them for a
  // process group with no parent outside it in the session).
  std::optional<std::string> shellScript;
};

// A cell as the terminal shows it. Colours are the terminal's palette
// indices (0-15); -1 is the terminal's default colour.
struct ShownCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The DOS palette number of a terminal colour index (blue and red swap).
int DosColour(int terminalIndex);

// libvterm 0.1.4 leaves a REP (CSI n b) that ends in the last column with a
// pending wrap, so the next character lands on the next row where a real
// terminal writes it in the last column. ncurses sends REP for runs of one
// ASCII character (the line-drawing set's among them), so such runs are
// written out before libvterm sees them; every other byte passes unchanged.
class RepeatExpander {
 public:
  std::string Expand(const char* bytes, std::size_t length);

 private:
  enum class State { kGround, kEscape, kControlSequence };
  State state_ = State::kGround;
  std::string sequence_;  // the escape sequence being read
  char last_ = 0;         // the ASCII character printed last; 0 when another byte followed it
};

class PtyTerminal {
 public:
  explicit PtyTerminal(RunOptions options = {});
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Sends bytes as typed.
  void Send(const std::string& bytes);
  // Writes bytes to the input pipe (pipedInput with keepInputOpen); closing
  // it ends the input.
  void SendInput(const std::string& bytes);
  void CloseInput();
  void Signal(int signal);
  // Sends the signal to the terminal's foreground process group, as the
  // terminal's own keys would.
  void SignalForeground(int signal);
  // Closes the terminal as a window that is closed does: the kernel hangs up
  // the program's side. Nothing more is read or sent afterwards.
  void Hangup();
  void Resize(int rows, int columns);

  // Takes the program's output into the terminal until `done` holds or the
  // time runs out; true when it held.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
  // Waits until `text` stands at row, column (1-based) on the screen.
  bool WaitForText(int row, int column, const std::string& utf8, std::chrono::milliseconds timeout = 10s);
  // Waits until the program has put the terminal in raw mode, so keys sent
  // from now on reach it as keys (before that the line discipline would
  // take Ctrl+C as SIGINT).
  bool WaitForRawMode(std::chrono::milliseconds timeout = 10s);
  // Takes output until none has come for `quiet`.
  void Settle(std::chrono::milliseconds quiet = 300ms, std::chrono::milliseconds timeout = 5s);

  // Row text as UTF-8, all 80 columns (blanks included).
  std::string RowText(int row) const;
  // 25 rows, trailing blanks removed, joined by '\n'.
  std::string ScreenText() const;
  ShownCell CellAt(int row, int column) const;
  int CursorRow() const { return cursorRow_ + 1; }
  int CursorColumn() const { return cursorColumn_ + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  int Bells() const { return bells_; }
  // Every byte the program wrote to the terminal so far.
  const std::string& Output() const { return output_; }
  const std::string& Directory() const { return directory_; }
  // The process started on the terminal (the shell, with shellScript).
  pid_t Pid() const { return child_; }
  // The modes of the program's side of the terminal: as it found them
  // before it started, and now.
  const struct termios& InitialModes() const { return initialModes_; }
  struct termios Modes() const;

  // The exit status once the program ends (128 + signal if a signal killed
  // it); nothing if it still runs when the time is up (it is then killed).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s);
  // True once the program has ended; waits for nothing.
  bool HasExited();
  // What the program wrote to its standard output pipe (captureOutput).
  const std::string& CapturedOutput() const { return captured_; }

 private:
  friend struct VTermCallbacks;
  // Reads what is available within `wait`; false when nothing came.
  bool Pump(std::chrono::milliseconds wait);
  void Reap(bool block);

  std::optional<TemporaryDirectory> ownDirectory_;
  std::string directory_;
  int master_ = -1;
  int inputPipe_ = -1;   // write end, for pipedInput
  int outputPipe_ = -1;  // read end, for captureOutput
  pid_t child_ = -1;
  std::optional<int> exitStatus_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string captured_;
  int cursorRow_ = 0, cursorColumn_ = 0;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  int bells_ = 0;
  struct termios initialModes_ {};
  RepeatExpander repeats_;
};

// True when `off` was sent after the last `on` in the bytes, or `on` never
// was: a mode the program took is given back.
inline bool UndoneAtEnd(const std::string& bytes, const std::string& on, const std::string& off) {
  const std::size_t lastOn = bytes.rfind(on);
  if (lastOn == std::string::npos) return true;
  const std::size_t lastOff = bytes.rfind(off);
  return lastOff != std::string::npos && lastOff > lastOn;
}

// A run with no terminal at all: standard input from the bytes, standard
// output and error captured, bounded in time.
struct PipedRun {
  std::string output;
  std::string errors;
  std::optional<int> exitStatus;  // nothing: killed after the timeout
};
PipedRun RunPiped(const std::string& input, RunOptions options = {}, std::chrono::milliseconds timeout = 20s);

}  // namespace korvan::testing
