#pragma once
// korvan print: a mailing list, a saved label or the labels of an address
// file printed without the screen, through the printer the settings choose,
// as one print run: a list and a label with exactly the bytes that the
// menu's choices send; an address file's labels whole, as written, to a
// printer that sets Unicode lines, and in code page 437 to any other.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host_interfaces.h"
#include "console/run_time_error.h"
#include "commands/command_options.h"

namespace korvan {

// What "korvan print --help" shows, ending with a line end.
extern const std::string_view kPrintUsage;

// What the print runs on.
struct PrintHost {
  FileSystem& files;
  PrinterDevice& printer;
  // What the printer has to tell once the print is over (a failed command's
  // own words, a line cut on a label): message lines, empty when nothing.
  std::function<std::string()> printerNotes;
  // The progress is shown (standard error is a terminal).
  bool progressShown = false;
  std::function<std::int64_t()> nowMs;
  // After a printer's failure: the printer it was and the setting that
  // chooses it, in words, told after the failure; none when not given.
  std::function<std::string(const RunTimeError&)> printerHint;
};

// `arguments` are those after the word "print". Gives the exit status: 0
// when every label was printed as read; 1 when the print failed, the
// printer had trouble to tell (a line cut on a label) or --from changed or
// left out something, each told on `streams.err`; 2 for a command line or
// an input that is refused, with nothing printed; 128 + N when signal N
// ended it, the job ended in order.
int PrintCommand(const std::vector<std::string>& arguments, PrintHost& host, const CommandStreams& streams);

}  // namespace korvan
