#pragma once
// LPT1 on Linux, as the one setting KORVAN_LPT1 names it: a path (a character
// device, or a file the bytes are appended to, created if missing) or
// "|command" (run by /bin/sh -c, the bytes on its standard input). Unset:
// /dev/usb/lp0 when it exists, else /dev/lp0. Bytes pass raw.

#include <sys/types.h>

#include <optional>
#include <string>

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

  PrinterFailure Open() override;
  // Writes every byte unless a failure stops it; `written` counts the bytes
  // the device took.
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override;
  // Closes the descriptor, so a command sees the end of its input, and waits
  // for the command to end.
  void Close() override;

 private:
  PrinterFailure OpenPath(const std::string& path, bool create);
  PrinterFailure OpenCommand(const std::string& command);
  PrinterFailure FailureOf(int error) const;

  std::string setting_;
  int fd_ = -1;
  pid_t command_ = -1;
  // A Linux printer device (lp or usblp): its status tells an I/O error's kind.
  bool printerDevice_ = false;
  // A pipe or a socket: a reader that has gone raises SIGPIPE at the writer.
  bool mayRaiseSigpipe_ = false;
};

// The failure kind of a Linux printer device's status byte (LPGETSTATUS).
PrinterFailure PrinterFailureOfStatus(int status);
// The failure kind of a write that failed with errno `error`; `status` is the
// printer device's status, when there is one and it could be read.
PrinterFailure PrinterFailureOfWriteError(int error, std::optional<int> status);

}  // namespace korvan
