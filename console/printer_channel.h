#pragma once
// The printer channel: text lines to LPT1, each ended by CR LF, broken after
// every 80th printable byte, every CR followed by its LF, nothing else sent.

#include <span>
#include <string>

#include "console/host_interfaces.h"
#include "console/text.h"

namespace korvan {

inline constexpr int kPrinterWidth = 80;

class PrinterChannel {
 public:
  explicit PrinterChannel(PrinterDevice& device) : device_(device) {}

  // Sends one line and its line end. Raises 68, 24, 25, 27 or 57 at the
  // failing byte, the bytes before it sent and the column kept.
  void SendLine(const Text& text);
  // Sends the lines in order, and then `emptyLinesAfter` empty lines, as
  // SendLine each would, in as few writes to the device as possible (nothing
  // can be observed between them).
  void SendLines(std::span<const Text> lines, int emptyLinesAfter = 0);
  // At the program's end only; sends nothing.
  void Close();

  bool IsOpen() const { return open_; }
  int PrinterColumn() const { return column_; }

 private:
  // Opens the device before the first byte; a failed opening raises 68 and
  // leaves the channel closed, so the next line tries again.
  void OpenIfClosed();
  // Hands stream_ to the device, which was built from `startColumn` and ends
  // at `endColumn`. On a failure the column is worked out again from the
  // bytes the device took, and the failure is raised.
  void Transmit(int startColumn, int endColumn);

  PrinterDevice& device_;
  bool open_ = false;
  int column_ = 0;  // 0 to kPrinterWidth: printable bytes sent since the last CR
  // The bytes of the lines being sent; kept between calls for its capacity.
  std::string stream_;
};

}  // namespace korvan
