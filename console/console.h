#pragma once
// The console part of the program's state: the screen, the printer channel,
// the route in force and the last error number, over the host.

#include <optional>

#include "console/host_interfaces.h"
#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "console/task.h"
#include "console/text_screen.h"

namespace korvan {

struct Console {
  // The printer channel shows a held picture before it waits for the
  // device, so the progress on the screen keeps up with a slow printer.
  explicit Console(Host& h) : host(h), printer(h.printer, [this] { host.display.PresentHeld(screen); }) {}
  // The channel's hook holds this console.
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Shows the picture and rings the bells sounded since the last showing.
  void Present() {
    host.display.Present(screen);
    RingBells();
  }
  void PresentSoon() {
    host.display.PresentSoon(screen);
    RingBells();
  }
  void RingBells() {
    for (int n = screen.TakeBells(); n > 0; --n) host.display.Bell();
  }

  Host& host;
  TextScreen screen;
  PrinterChannel printer;
  ErrorRoute route = ErrorRoute::kNone;
  int errorNumber = 0;
  // The end of redirected input has been met once already.
  bool inputEnded = false;
  // The print or file write under way, for a failure a route would leave
  // untold.
  std::optional<Task> task;
};

}  // namespace korvan
