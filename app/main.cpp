// Korvan: an address-label maker for an 80 x 25 colour text screen.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/screen_loop.h"
#include "commands/print_command.h"
#include "commands/export_command.h"
#include "commands/import_command.h"
#include "pdf/glabels_catalogue.h"
#include "pdf/stock_setting.h"
#include "host/end_messages.h"
#include "host/linux_program.h"
#include "host/printers/lpt1_device.h"
#include "host/printers/lpt1_printer.h"
#include "host/process/monotonic_time.h"
#include "host/files/posix_file_system.h"
#include "host/process/signals.h"
#include "host/process/standard_streams.h"
#include "commands/stocks_command.h"

namespace {

// Runs a command on the files of the current directory; it reads its own
// options (--help among them).
template <typename FileCommand>
int OnFiles(FileCommand command, const korvan::CommandCall& call) {
  korvan::PosixFileSystem files;
  const std::vector<std::string> arguments(call.operands.begin(), call.operands.end());
  return command(arguments, files, korvan::CommandStreams{std::cin, call.out, call.err});
}

std::vector<korvan::SettingCheck> SettingChecks();

// korvan print: its own command line first (a refusal touches nothing),
// then the printer's settings, then the print, on the program's own signal
// handling, so that a request to end it ends the job in order.
int OnPrinter(const korvan::CommandCall& call) {
  const std::vector<std::string> arguments(call.operands.begin(), call.operands.end());
  korvan::CommandLine settings;
  settings.settings = SettingChecks();
  const bool help = std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
                    std::find(arguments.begin(), arguments.end(), "-h") != arguments.end();
  if (!help && !korvan::SettingsUsable(settings, call.err)) return korvan::kExitUsage;
  korvan::InstallSignalHandlers(korvan::Interrupt::kEndsTheProgram);
  korvan::PosixFileSystem files;
  const std::unique_ptr<korvan::Lpt1Device> printer =
      korvan::MakeLpt1Device(korvan::Lpt1SettingFromEnvironment(), korvan::StockSettingFromEnvironment());
  korvan::PrintHost host{files, *printer, [&printer] { return printer->FailureNotes(); },
                         korvan::StandardErrorIsTerminal(), korvan::MonotonicMs,
                         [](const korvan::RunTimeError& error) {
                           return korvan::PrinterHint(error,
                                                      korvan::PrinterInUseOf(korvan::Lpt1SettingFromEnvironment()));
                         }};
  int status = korvan::PrintCommand(arguments, host, korvan::CommandStreams{std::cin, call.out, call.err});
  // A request to end that came as the print ended is not lost: the status
  // says it.
  if (const int signal = korvan::TerminationSignal(); signal != 0) status = 128 + signal;
  korvan::RestoreSignalHandlers();
  return status;
}

// The commands that run without the screen, each a row of the usage; they
// follow --help and --version, which the command line has of its own.
std::vector<korvan::Command> Commands() {
  return {
      {"print", "", "NAME ...", "print a list, a saved label or a file", 0, SIZE_MAX,
       OnPrinter},
      {"import", "", "FILE NAME ...", "make the list NAME.LPI from a CSV or vCard file", 0, SIZE_MAX,
       [](const korvan::CommandCall& call) { return OnFiles(korvan::ImportCommand, call); }},
      {"export", "", "NAME ...", "write the list NAME.LPI as CSV", 0, SIZE_MAX,
       [](const korvan::CommandCall& call) { return OnFiles(korvan::ExportCommand, call); }},
      {"stocks", "", "[WORD]", "list the label stocks (that hold WORD)", 0, 1,
       [](const korvan::CommandCall& call) {
         return korvan::StocksCommand(call.operands, korvan::InstalledCatalogue(), call.out, call.err);
       }},
  };
}

// Settings whose value is checked before the terminal is touched, so that
// one that cannot be used is told plainly (status 2) rather than met in the
// middle of a run.
//
// KORVAN_LABELS is checked whatever KORVAN_LPT1 is: a mistyped stock is told
// where it was typed, not first met when the printer is changed to PDF.
// KORVAN_LPT1 is checked for a command that is not there (|, pdf| and
// blanks) and, in its pdf forms, for the font; the other kinds are met as a
// printer is, at a print.
std::vector<korvan::SettingCheck> SettingChecks() {
  return {
      {"KORVAN_LPT1", [](std::string_view value) { return korvan::Lpt1SettingProblem(value); }},
      {"KORVAN_LABELS", [](std::string_view value) { return korvan::StockSettingProblem(value); },
       [](std::string_view value) { return korvan::StockSettingNotice(value); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor, which would take one of them.
  korvan::OpenClosedStandardStreams();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvan::CommandLine line;
  line.commands = Commands();
  line.settings = SettingChecks();
  line.labelStocks = korvan::StockList();
  line.interactive = [] {
    return korvan::RunOnLinux(
        [](korvan::Host& host, korvan::EndReport& report) { return korvan::RunProgram(host, report); });
  };
  return korvan::RunCommandLine(line, arguments, std::cout, std::cerr);
}
