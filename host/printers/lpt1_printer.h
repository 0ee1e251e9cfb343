#pragma once
// LPT1 on Linux, as the one setting KORVAN_LPT1 names it: a path (a character
// device, or a file the bytes are appended to, created if missing) or
// "|command" (a PrinterCommand: one job per print run, started at the run's
// first byte and finished at its end, where a command that failed is a
// printer failure). Unset: /dev/usb/lp0 when it exists, else /dev/lp0. Bytes
// pass raw. A device or a file stays open from the first byte to the
// program's end. A request to end the program cuts a blocked write short.
// The forms "pdf:FILE" and "pdf|COMMAND" are the PDF label printer's
// (MakeLpt1Device tells them apart).

#include <optional>
#include <string>

#include "console/host_interfaces.h"
#include "host/printers/lpt1_device.h"
#include "host/printers/printer_command.h"

namespace korvan {

// The text of KORVAN_LPT1; empty when it is unset or set to nothing.
std::string Lpt1SettingFromEnvironment();
// The device taken when KORVAN_LPT1 is unset: /dev/usb/lp0 when it exists,
// else /dev/lp0.
std::string DefaultPrinterPath();

class Lpt1Printer : public Lpt1Device {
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
  // how it ended, then the last lines it wrote on its error output; for a
  // printer device whose driver refused LPABORT, a line that says so.
  // Written on stderr once the terminal is given back; empty when nothing
  // is to be told.
  std::string FailureNotes() const override;
  // The device or file and the system's words for its last failure; the
  // command's, for "|command".
  std::string FailureReason() const override;

 private:
  PrinterFailure OpenPath(const std::string& path, bool create);
  PrinterFailure FailureOf(int error);
  // Notes the reason of a failure with `error`, and returns `failure`.
  PrinterFailure Failed(PrinterFailure failure, int error);
  // The path opened: the setting, or the default device.
  std::string path_;
  std::string reason_;
  // A FIFO or a socket: waits until it takes bytes again. A request to end
  // the program throws ProgramEnd.
  void WaitUntilWritable();

  std::string setting_;
  // "|command": one job a run.
  std::optional<PrinterCommand> command_;
  // A device or a file.
  int fd_ = -1;
  // A Linux printer device (lp or usblp): its status tells an I/O error's kind.
  bool printerDevice_ = false;
  // A FIFO or a socket: written without blocking and waited on with poll(),
  // so that a reader that stops reading cannot hold the program.
  bool polledWrites_ = false;
  // What the device's set-up met, as message lines for the end: a printer
  // device that refused LPABORT.
  std::string deviceNotes_;
};

// The failure kind of a Linux printer device's status byte (LPGETSTATUS).
PrinterFailure PrinterFailureOfStatus(int status);
// The failure kind of a write that failed with errno `error`; `status` is the
// printer device's status, when there is one and it could be read.
PrinterFailure PrinterFailureOfWriteError(int error, std::optional<int> status);

}  // namespace korvan
