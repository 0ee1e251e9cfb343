#pragma once
// LPT1 on Linux, as the one setting KORVAN_LPT1 names it: a path (a character
// device, or a file the bytes are appended to, created if missing) or
// "|command" (run by /bin/sh -c in a session of its own, the bytes on its
// standard input, its output to /dev/null, its error output kept). Unset:
// /dev/usb/lp0 when it exists, else /dev/lp0. Bytes pass raw.
//
// A device or a file stays open from the first byte to the program's end. A
// command is one job per print run: started at the run's first byte, its
// input closed and the command waited for at the run's end, where a command
// that failed (a non-zero status, a signal, input left unread) is a printer
// failure. A request to end the program cuts a write to it, or the wait for
// it, short: the command's process group is sent SIGTERM and reaped, and the
// program ends (ProgramEnd, 128 + signal).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "console/host_interfaces.h"

namespace korvan {

// The text of KORVAN_LPT1; empty when it is unset or set to nothing.
std::string Lpt1SettingFromEnvironment();
// The device taken when KORVAN_LPT1 is unset: /dev/usb/lp0 when it exists,
// else /dev/lp0.
std::string DefaultPrinterPath();

class Lpt1Printer : public PrinterDevice {
 public:
  // `setting` is the text of KORVAN_LPT1; empty means unset.
  explicit Lpt1Printer(std::string setting);
  ~Lpt1Printer() override;
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  // Opens the device or file, or starts the command; an open one answers at once.
  PrinterFailure Open() override;
  // Writes every byte unless a failure stops it; `written` counts the bytes
  // the device took.
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override;
  // A command: its input closed, the command waited for, its failure
  // returned. A device or a file: nothing.
  PrinterFailure EndRun(bool abandoned) override;
  // Closes the device; a command still running is waited for, or stopped
  // when the program has been asked to end. Never throws.
  void Close() override;

  // What the failed print jobs said: for each, a line naming the command and
  // how it ended, then the last lines it wrote on its error output. Written
  // on stderr once the terminal is given back; empty when no job failed.
  std::string FailureNotes() const;

 private:
  PrinterFailure OpenPath(const std::string& path, bool create);
  PrinterFailure OpenCommand(const std::string& command);
  PrinterFailure FailureOf(int error) const;
  // Waits until fd_ takes bytes again, reading the command's error output
  // meanwhile. False when the command has ended, so nothing will read them.
  // A request to end the program stops the command and throws ProgramEnd.
  bool WaitUntilWritable();
  // Closes the command's input and waits for it to end. Nothing when a
  // request to end the program cut the wait short (the command is stopped).
  std::optional<int> FinishCommand();
  // Finishes the running command's job: nothing when a request to end the
  // program cut it short, else how it failed (noted for the end), empty
  // when it did not.
  std::optional<std::string> FinishJob();
  // The process group sent SIGTERM, then SIGKILL if it is still there after
  // a short grace; reaped either way.
  void StopCommand();
  // Reads what the command has written on its error output so far,
  // keeping the last bytes of it.
  void TakeErrorOutput();
  [[noreturn]] void EndForTermination(int signal);
  void ForgetCommand();
  void NoteFailedJob(const std::string& howItEnded);

  std::string setting_;
  int fd_ = -1;
  // A Linux printer device (lp or usblp): its status tells an I/O error's kind.
  bool printerDevice_ = false;
  // A pipe, FIFO or socket: written without blocking and waited on with
  // poll(), so that a reader that stops reading cannot hold the program.
  bool polledWrites_ = false;

  // The running command, and what belongs to its job.
  pid_t command_ = -1;
  int commandExit_ = -1;   // a pidfd: readable once the command has ended
  int readEnd_ = -1;       // our own copy of the pipe's read end: tells the bytes the command left unread
  int errorOutput_ = -1;   // the read end of the command's error output
  std::string errorTail_;  // the last bytes of it
  bool inputRefused_ = false;  // the command ended before it took every byte
  std::vector<std::string> notes_;
  int notesDropped_ = 0;
};

// The failure kind of a Linux printer device's status byte (LPGETSTATUS).
PrinterFailure PrinterFailureOfStatus(int status);
// The failure kind of a write that failed with errno `error`; `status` is the
// printer device's status, when there is one and it could be read.
PrinterFailure PrinterFailureOfWriteError(int error, std::optional<int> status);

}  // namespace korvan
