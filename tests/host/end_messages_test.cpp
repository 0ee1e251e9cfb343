// What the program writes on standard error once the terminal is given back:
// the FatalReport again with the printer hint where the printer failed, and
// why a terminal could not be set up.

#include "host/end_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

RunTimeError ErrorAt(int number) {
  RunTimeError error(number);
  error.segment = 0x1A2B;
  error.offset = 0x0042;
  return error;
}

TEST(FatalReportLines, TheReportAgainAndThePrinterOnlyWhereItFailed) {
  const std::string forms = " chooses it: a printer device, a file, |command, pdf:FILE or pdf|command (see korvan(1))\n";
  const struct {
    const char* name;
    int number;
    PrinterInUse printer;
    std::string lines;
  } cases[] = {
      {"a file error", kFileNotFound, {"", "/dev/lp0", false, ""},
       "korvan: File not found in line No line number in module KORVAN   at address 1A2B:0042\n"},
      // Used well before the failure of something else: not the cause.
      {"a disk error after printing", kDeviceIoError, {"/tmp/out.prn", "/dev/lp0", false, ""},
       "korvan: Device I/O error in line No line number in module KORVAN   at address 1A2B:0042\n"},
      {"the default device", kDeviceUnavailable, {"", "/dev/usb/lp0", true, ""},
       "korvan: Device unavailable in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was /dev/usb/lp0, as KORVAN_LPT1 is not set; KORVAN_LPT1" + forms},
      {"a file from the setting", kOutOfPaper, {"/mnt/full/labels.prn", "/dev/lp0", true, ""},
       "korvan: Out of paper in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was \"/mnt/full/labels.prn\", from KORVAN_LPT1, which" + forms},
      {"a command", kDeviceIoError, {"|lp -o raw", "/dev/lp0", true, ""},
       "korvan: Device I/O error in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was \"|lp -o raw\", from KORVAN_LPT1, which" + forms},
      {"the PDF label printer to a file", kOutOfPaper, {"pdf:/mnt/full/labels.pdf", "/dev/lp0", true, "5160"},
       "korvan: Out of paper in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was \"pdf:/mnt/full/labels.pdf\", the PDF label printer on 5160 labels (KORVAN_LABELS), "
       "from KORVAN_LPT1, which" + forms},
      {"the PDF label printer to a command", kDeviceIoError, {"pdf|lp -d office", "/dev/lp0", true, "roll"},
       "korvan: Device I/O error in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was \"pdf|lp -d office\", the PDF label printer on roll labels (KORVAN_LABELS), "
       "from KORVAN_LPT1, which" + forms},
      {"a setting with a line end in it", kDeviceTimeout, {"|lp\nrm", "/dev/lp0", true, ""},
       "korvan: Device timeout in line No line number in module KORVAN   at address 1A2B:0042\n"
       "korvan: the printer was \"|lp\\x0arm\", from KORVAN_LPT1, which" + forms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FatalReportLines(ErrorAt(c.number), c.printer), c.lines);
  }
}

TEST(InitializationHint, NamesTheTerminalKindOrTheOtherCause) {
  const std::string advice = "; set TERM to the kind of this terminal, such as xterm-256color\n";
  const struct {
    TerminalFailure failure;
    const char* term;
    std::string hint;
  } cases[] = {
      {TerminalFailure::kType, "nosuch",
       "korvan: TERM is \"nosuch\", a terminal kind that is unknown or cannot place the cursor" + advice},
      {TerminalFailure::kType, "dumb",
       "korvan: TERM is \"dumb\", a terminal kind that is unknown or cannot place the cursor" + advice},
      {TerminalFailure::kType, "x\x1b]0;owned\a",
       "korvan: TERM is \"x\\x1b]0;owned\\x07\", a terminal kind that is unknown or cannot place the cursor" +
           advice},
      {TerminalFailure::kType, nullptr,
       "korvan: TERM is not set, so the kind of this terminal is unknown; set TERM to it, such as xterm-256color\n"},
      {TerminalFailure::kType, "",
       "korvan: TERM is empty, so the kind of this terminal is unknown; set TERM to it, such as xterm-256color\n"},
      {TerminalFailure::kModes, "xterm", "korvan: the modes of the terminal on standard input cannot be read\n"},
      {TerminalFailure::kResources, "xterm", "korvan: no descriptor or memory was left to set up the terminal\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
    EXPECT_EQ(InitializationHint(c.failure, c.term), c.hint);
  }
}

}  // namespace
}  // namespace korvan
