#pragma once
// Signals as the program sees them. Handlers only record what arrived and
// write a byte to a wake-up pipe, so a key read blocked in poll() returns.

namespace korvan {

// Installs the handlers: SIGTERM and SIGHUP end the program in order, SIGINT
// from outside counts as Ctrl+Break, SIGPIPE is ignored (a printer command
// that exits early is a printer failure, not the program's end), SIGWINCH,
// SIGTSTP and SIGCONT are recorded for the terminal to act on between reads.
void InstallSignalHandlers();
// Puts the default dispositions back.
void RestoreSignalHandlers();

// The read end of the wake-up pipe; readable once any handled signal arrived.
int SignalWakeDescriptor();
// Empties the wake-up pipe.
void DrainSignalWake();

// SIGTERM or SIGHUP received so far, else 0.
int TerminationSignal();
// True once for each SIGINT received.
bool TakeBreakRequest();

// True once after SIGWINCH: the terminal changed its size.
bool TakeResize();
// True once after SIGTSTP sent from outside (Ctrl+Z is a key in raw mode):
// the terminal is to be given back before the process stops.
bool TakeStopRequest();
// True once after SIGCONT: the shell may have changed the terminal modes.
bool TakeContinued();
// Stops the process as SIGTSTP by default would; returns once continued.
void StopNow();

}  // namespace korvan
