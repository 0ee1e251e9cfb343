#pragma once
// The program's end as an exception: ProgramEnd unwinds to the screen loop,
// which closes what is open, makes the key wait where one is due, and
// returns the exit status to main(). The host throws it too, for a request
// to end the program met during one of its calls.

namespace korvan {

// The exit statuses. A signal that ends the program gives 128 + its number.
inline constexpr int kExitDone = 0;       // the exit question, a break
inline constexpr int kExitFailed = 1;     // a FatalReport, a terminal that cannot be set up
inline constexpr int kExitUsage = 2;      // a command line or a setting that cannot be used
inline constexpr int kExitInternal = 70;  // a failure of the program itself

struct ProgramEnd {
  // After a fatal report or a break: "Hit any key to return to system".
  bool keyWait = false;
  int exitStatus = kExitDone;
};

[[noreturn]] inline void EndProgram(bool keyWait) { throw ProgramEnd{keyWait, kExitDone}; }

// A request to end the program by `signal` (SIGTERM, SIGHUP): an orderly end
// without the key wait, whatever was under way.
[[noreturn]] inline void EndBySignal(int signal) { throw ProgramEnd{false, 128 + signal}; }

}  // namespace korvan
