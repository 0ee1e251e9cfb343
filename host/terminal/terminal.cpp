#include "host/terminal/terminal.h"

#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/process/signals.h"
#include "host/process/write_all.h"

namespace korvan {
namespace {

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// A terminfo string without its padding marks ($<5>, $<2/>): written by
// hand rather than through tputs, their text would show on the screen.
std::string WithoutPadding(const std::string& sequence) {
  std::string out;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (sequence.compare(i, 2, "$<") == 0) {
      const std::size_t end = sequence.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += sequence[i];
  }
  return out;
}

// Written straight to the terminal: ncurses' putp goes to the process's
// stdout whatever stream newterm was given. ncurses empties its own buffer
// at the end of every update, so the sequence keeps its place among them.
void Put(const std::string& sequence, int fd) { WriteAll(fd, sequence.data(), sequence.size()); }

}  // namespace

void RestoreStack::RunAll() {
  while (!steps_.empty()) {
    std::function<void()> step = std::move(steps_.back());
    steps_.pop_back();
    step();
  }
}

bool Terminal::Start(const TerminalOptions& options) {
  options_ = options;
  failure_ = TerminalFailure::kNone;
  if (options.keyboard && !SaveKeyboardModes()) return Failed(TerminalFailure::kModes);
  if (options.screen) {
    if (!OpenStreams()) return Failed(TerminalFailure::kResources);
    if (!StartScreen()) return Failed(TerminalFailure::kType);
    ReadCapabilities();
    SetScreenModes();
  } else if (options.keyboard) {
    LookUpKeyStrings();
  }
  Take();
  return true;
}

bool Terminal::Failed(TerminalFailure failure) {
  // The steps pushed so far are undone, last first.
  Restore();
  failure_ = failure;
  return false;
}

bool Terminal::SaveKeyboardModes() {
  if (tcgetattr(options_.inFd, &savedModes_) != 0) return false;
  keyboardSaved_ = true;
  return true;
}

bool Terminal::OpenStreams() {
  // ncurses puts the output side in its own modes; a crash gives these back.
  outModesSaved_ = isatty(options_.outFd) == 1 && tcgetattr(options_.outFd, &outModes_) == 0;
  // Close-on-exec, so that a printer command never gets the terminal.
  const int outCopy = fcntl(options_.outFd, F_DUPFD_CLOEXEC, 0);
  const int inCopy = fcntl(options_.inFd, F_DUPFD_CLOEXEC, 0);
  out_ = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  in_ = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  // A copy that no stream took is closed here; a stream closes its own.
  if (out_ == nullptr && outCopy >= 0) close(outCopy);
  if (in_ == nullptr && inCopy >= 0) close(inCopy);
  outer_.Push([this] {
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    out_ = in_ = nullptr;
  });
  return out_ != nullptr && in_ != nullptr;
}

bool Terminal::StartScreen() {
  const char* type = options_.type.empty() ? nullptr : options_.type.c_str();
  // The type is looked up by itself first: newterm, failing to find it,
  // keeps the screen it had begun to make (ncurses 6.4, new_prescr). The
  // description read for the lookup is dropped again; setupterm hands it
  // to the screen in use, if any, which gets its own back.
  TERMINAL* const previous = cur_term;
  int lookup = 0;
  const bool known = setupterm(type, options_.outFd, &lookup) == OK;
  TERMINAL* const looked = cur_term;
  set_curterm(previous);
  if (known && looked != previous) del_curterm(looked);
  if (!known) return false;
  screen_ = newterm(type, out_, in_);
  if (screen_ == nullptr) return false;
  outer_.Push([this] {
    delscreen(screen_);
    screen_ = nullptr;
  });
  // A terminal that cannot place the cursor cannot show the picture.
  if (Capability("cup").empty()) {
    endwin();
    return false;
  }
  return true;
}

void Terminal::ReadCapabilities() {
  setShape_ = Capability("Ss");
  resetShape_ = Capability("Se");
  const char* term = !options_.type.empty() ? options_.type.c_str() : std::getenv("TERM");
  // xterm and its kin take DECSCUSR even where their entry lacks Ss.
  if (setShape_.empty() && term != nullptr && std::strncmp(term, "xterm", 5) == 0) {
    setShape_ = "\x1b[%p1%d q";
  }
  if (!setShape_.empty() && resetShape_.empty()) resetShape_ = "\x1b[0 q";
  // Only with both: a colour that could not be taken back is not set.
  setColour_ = Capability("Cs");
  resetColour_ = Capability("Cr");
  if (setColour_.empty() || resetColour_.empty()) setColour_.clear();
  keypadOn_ = Capability("smkx");
  keypadOff_ = Capability("rmkx");
  // What endwin would send, for a crash that leaves no time for ncurses:
  // plain colours, the cursor shown in its own shape and colour, the
  // keypad back in its normal mode, the alternate screen left.
  crashReset_ = WithoutPadding(Capability("sgr0") + Capability("cnorm") + resetShape_ +
                               (setColour_.empty() ? std::string() : resetColour_) + keypadOff_ +
                               Capability("rmcup"));
}

void Terminal::SetScreenModes() const {
  // ncurses would break off an update whenever input is waiting; keys
  // typed ahead (or a pipe full of them) must not hold the picture back.
  typeahead(-1);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
}

void Terminal::LookUpKeyStrings() {
  // Keys only: the terminal's description is still wanted for its key
  // strings. Without one the decoder's own table serves.
  int error = 0;
  const char* type = options_.type.empty() ? nullptr : options_.type.c_str();
  if (setupterm(type, options_.inFd, &error) == OK) {
    TERMINAL* description = cur_term;
    outer_.Push([description] { del_curterm(description); });
  }
}

void Terminal::ApplyRawMode() const {
  struct termios modes = savedModes_;
  // No signals from keys, no flow control, no CR/LF translation: Ctrl+C,
  // Ctrl+S, Ctrl+Q, Ctrl+Z and Enter arrive as the bytes typed.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(options_.inFd, TCSANOW, &modes);
}

void Terminal::Take() {
  if (screen_ != nullptr) {
    set_term(screen_);
    // Terminfo key strings are those of keypad-transmit mode; ncurses only
    // switches it on from getch, which is never called here.
    Put(keypadOn_, options_.outFd);
    modes_.Push([this] {
      set_term(screen_);
      if (shapeSent_ != 0) Put(resetShape_, options_.outFd);
      shapeSent_ = 0;
      if (!colourSent_.empty()) Put(resetColour_, options_.outFd);
      colourSent_.clear();
      curs_set(1);
      Put(keypadOff_, options_.outFd);
      endwin();
    });
  }
  if (keyboardSaved_) {
    ApplyRawMode();
    // ncurses puts its own idea of the program's modes back on each resume;
    // with one device for both, that idea is now these modes.
    if (screen_ != nullptr) def_prog_mode();
    modes_.Push([this] { tcsetattr(options_.inFd, TCSANOW, &savedModes_); });
  }
  ArmCrashRestore(screen_ != nullptr ? options_.outFd : -1, crashReset_,
                  keyboardSaved_ ? options_.inFd : outModesSaved_ ? options_.outFd : -1,
                  keyboardSaved_ ? savedModes_ : outModes_);
  // Run first: from here on the ordinary steps give the terminal back.
  modes_.Push([] { DisarmCrashRestore(); });
}

void Terminal::Restore() {
  modes_.RunAll();
  outer_.RunAll();
}

void Terminal::Suspend() { modes_.RunAll(); }

void Terminal::Resume() {
  if (!modes_.Empty()) return;
  // The shell may have changed the modes while the program was stopped.
  if (keyboardSaved_) tcgetattr(options_.inFd, &savedModes_);
  if (outModesSaved_) tcgetattr(options_.outFd, &outModes_);
  Take();
}

void Terminal::Reassert() {
  if (keyboardSaved_) ApplyRawMode();
  if (screen_ != nullptr) {
    set_term(screen_);
    reset_prog_mode();
    Put(keypadOn_, options_.outFd);
    if (shapeSent_ != 0) {
      const int shape = shapeSent_;
      shapeSent_ = -1;
      SetCursorShape(shape);
    }
    if (!colourSent_.empty()) {
      const std::string colour = std::move(colourSent_);
      colourSent_.clear();
      SetCursorColour(colour);
    }
  }
}

void Terminal::SetCursorShape(int shape) {
  if (screen_ == nullptr || setShape_.empty() || shape == shapeSent_) return;
  if (shape == 0) {
    Put(resetShape_, options_.outFd);
  } else {
    Put(tparm(setShape_.c_str(), shape, 0, 0, 0, 0, 0, 0, 0, 0), options_.outFd);
  }
  shapeSent_ = shape;
}

void Terminal::SetCursorColour(const std::string& colour) {
  if (screen_ == nullptr || setColour_.empty() || colour.empty() || colour == colourSent_) return;
  set_term(screen_);
  // Cs takes its parameter as a string (xterm's OSC 12), which tiparm knows
  // from the capability itself.
  const char* sequence = tiparm(setColour_.c_str(), colour.c_str());
  if (sequence == nullptr) return;
  Put(sequence, options_.outFd);
  colourSent_ = colour;
}

}  // namespace korvan
