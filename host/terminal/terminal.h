#pragma once
// Terminal set-up and restore in one place. Every change made to the
// terminal pushes the step that undoes it; giving the terminal back runs the
// steps in reverse, so a failure half-way through set-up, a stop by SIGTSTP
// and the program's end all leave the terminal as it was found.

#include <functional>
#include <string>
#include <termios.h>
#include <vector>

struct screen;  // ncurses' SCREEN

namespace korvan {

// Undo steps, run last-pushed first; each runs once.
class RestoreStack {
 public:
  RestoreStack() = default;
  RestoreStack(const RestoreStack&) = delete;
  RestoreStack& operator=(const RestoreStack&) = delete;
  ~RestoreStack() { RunAll(); }

  void Push(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void RunAll();
  bool Empty() const { return steps_.empty(); }

 private:
  std::vector<std::function<void()>> steps_;
};

struct TerminalOptions {
  int inFd = 0;
  int outFd = 1;
  // The picture goes to outFd through ncursesw.
  bool screen = true;
  // Keys are read from inFd in raw mode.
  bool keyboard = true;
  // Terminal type; empty means $TERM.
  std::string type;
};

// Why a terminal could not be set up.
enum class TerminalFailure {
  kNone,
  kType,       // TERM names no known terminal, or one that cannot place the cursor
  kModes,      // the keyboard's modes cannot be read
  kResources,  // no descriptor or memory for the streams
};

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { Restore(); }

  // False when the terminal cannot be set up (unknown type, no cursor
  // addressing, modes that cannot be read); whatever was changed is undone,
  // and Failure() tells why.
  bool Start(const TerminalOptions& options);
  TerminalFailure Failure() const { return failure_; }
  // Everything back as it was found, the terminal's own cursor included.
  void Restore();
  // Gives the terminal back for a stop, then takes it again (the caller
  // redraws the whole picture after Resume).
  void Suspend();
  void Resume();
  // After SIGCONT without our own stop: the modes are put on again.
  void Reassert();

  bool HasScreen() const { return screen_ != nullptr; }
  ::screen* Screen() const { return screen_; }
  const TerminalOptions& Options() const { return options_; }
  // The terminal sets the cursor shape with DECSCUSR (Ss).
  bool HasCursorShapes() const { return !setShape_.empty(); }
  // Sends a DECSCUSR shape (1 blinking block, 3 blinking underline ...), or
  // the terminal's default shape for 0.
  void SetCursorShape(int shape);
  // The terminal sets the cursor's colour (the extended capability Cs, reset
  // by Cr), as xterm and tmux do.
  bool HasCursorColour() const { return !setColour_.empty(); }
  // Sends Cs with a colour in X11 rgb: form ("rgb:aa/aa/aa"); the
  // terminal's own colour comes back (Cr) whenever the terminal is given back.
  void SetCursorColour(const std::string& colour);

 private:
  // The steps of Start. Each that can fail says so; Failed undoes what the
  // steps before it did and records why.
  bool Failed(TerminalFailure failure);
  bool SaveKeyboardModes();
  // Streams of their own on the terminal's descriptors, for ncurses.
  bool OpenStreams();
  // The terminal's description and the ncurses screen on it: false for a
  // type unknown or one that cannot place the cursor.
  bool StartScreen();
  void ReadCapabilities();
  void SetScreenModes() const;
  // With the keyboard alone: the description, for its key strings.
  void LookUpKeyStrings();
  void Take();
  void ApplyRawMode() const;

  TerminalOptions options_;
  ::screen* screen_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  bool keyboardSaved_ = false;
  struct termios savedModes_ {};
  // The output side's modes before ncurses took it (screen on a terminal).
  bool outModesSaved_ = false;
  struct termios outModes_ {};
  std::string crashReset_;  // given back by a crash handler; see ArmCrashRestore
  std::string setShape_;    // Ss
  std::string resetShape_;  // Se
  std::string keypadOn_;    // smkx
  std::string keypadOff_;   // rmkx
  std::string setColour_;    // Cs
  std::string resetColour_;  // Cr
  int shapeSent_ = 0;
  std::string colourSent_;  // empty: the terminal's own colour
  TerminalFailure failure_ = TerminalFailure::kNone;
  RestoreStack outer_;  // the ncurses screen itself, freed last
  RestoreStack modes_;  // modes taken by Take(), given back by Suspend()
};

}  // namespace korvan
