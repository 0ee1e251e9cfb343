#pragma once
// Signals as the program sees them. Handlers only record what arrived and
// write a byte to a wake-up pipe, so a key read blocked in poll() returns;
// the one exception is a crash, whose handler gives the terminal back itself
// because the program cannot go on to do it.

#include <termios.h>

#include <functional>
#include <string_view>
#include <vector>

namespace korvan {

// The signals whose default action ends the process and that end the
// program in order, with 128 + the signal as its status: SIGHUP, SIGTERM,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
// SIGPWR, SIGSTKFLT and the real-time signals. The commands end on them too.
const std::vector<int>& EndingSignals();

// What SIGINT is to the process.
enum class Interrupt {
  kIsABreak,        // the program on the screen: Ctrl+Break, as Ctrl+C typed
  kEndsTheProgram,  // a command without the screen: one more ending signal (130)
};

// Installs the handlers:
// - SIGINT from outside counts as Ctrl+Break, or ends the program in order
//   as `interrupt` says;
// - SIGHUP, SIGTERM and every other signal whose default action ends the
//   process (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
//   SIGIO, SIGPWR, SIGSTKFLT, the real-time signals) ask the program to end
//   in order, with 128 + the signal as its status;
// - SIGPIPE and SIGXFSZ are ignored: a printer command that exits early is a
//   printer failure, and a write past the file-size limit fails with EFBIG,
//   a full disk, instead of killing the program with the terminal raw;
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS and SIGTRAP give the
//   terminal back (ArmCrashRestore) and then take the action they had before,
//   the default one with its core dump (or a sanitizer's report);
// - for the program on the screen (kIsABreak), SIGWINCH, SIGTSTP and
//   SIGCONT are recorded for the terminal to act on between reads; a
//   command without the screen leaves them as it found them, so the
//   terminal's stop key stops it at once.
// Makes the wake-up pipes first; one that cannot be made is told, and the
// waits then look again every SignalPollLimitMs.
void InstallSignalHandlers(Interrupt interrupt = Interrupt::kIsABreak);
// Puts back the dispositions found at installation.
void RestoreSignalHandlers();

// The longest a wait in poll() may last before it looks at
// TerminationSignal again: -1 (no limit) while the wake-up pipes are there
// or no handler is installed (a signal then ends the process itself); a
// short time when a pipe could not be made, so that no request is lost.
int SignalPollLimitMs();

// The read end of the wake-up pipe; readable once any handled signal arrived.
int SignalWakeDescriptor();
// Empties the wake-up pipe.
void DrainSignalWake();

// The first signal that asked the program to end, else 0.
int TerminationSignal();
// The read end of a pipe that becomes readable at the first request to end
// the program and stays so (it is never drained), so that any wait in poll()
// that watches it, such as a write to a printer command that does not read,
// is cut short by the request whenever it arrives. -1 before the handlers
// are installed.
int TerminationWakeDescriptor();
// True once for each SIGINT received.
bool TakeBreakRequest();

// What the program does about the signals that concern the terminal (a
// stop, a continue, a new size), acted on between reads and by every wait of
// the host that the wake-up pipe cuts short (a printer command that does not
// read, or has not ended), never inside a handler. Set while the terminal is
// the program's; nothing otherwise.
void SetSignalService(std::function<void()> service);
// Empties the wake-up pipe and runs the service, when one is set.
void ServeSignals();

// True once after SIGWINCH: the terminal changed its size.
bool TakeResize();
// True once after SIGTSTP sent from outside (Ctrl+Z is a key in raw mode):
// the terminal is to be given back before the process stops.
bool TakeStopRequest();
// True once after SIGCONT: the shell may have changed the terminal modes.
bool TakeContinued();
// Stops the process as SIGTSTP by default would; returns once continued.
void StopNow();

// What a crash handler does to give the terminal back, prepared while the
// program runs normally, since a handler may neither allocate nor call
// ncurses: `reset` (the terminal's own strings that leave the alternate
// screen, show the cursor, ...; cut to 1 KiB) is written to `outFd`, and
// `modes` put back on `modesFd` with tcsetattr. A negative descriptor skips
// its step. Replaces what was armed before.
void ArmCrashRestore(int outFd, std::string_view reset, int modesFd, const struct termios& modes);
// The terminal is given back by the ordinary way: a crash leaves it alone.
void DisarmCrashRestore();

}  // namespace korvan
