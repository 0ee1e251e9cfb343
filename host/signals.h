#pragma once
// Signals as the program sees them. Handlers only record what arrived and
// write a byte to a wake-up pipe, so a key read blocked in poll() returns.

namespace korvan {

// Installs the handlers: SIGTERM and SIGHUP end the program in order, SIGINT
// from outside counts as Ctrl+Break, SIGPIPE is ignored (a printer command
// that exits early is a printer failure, not the program's end).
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

}  // namespace korvan
