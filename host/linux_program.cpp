#include "host/linux_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "console/end_report.h"
#include "console/message_writer.h"
#include "host/end_messages.h"
#include "host/terminal/key_decoder.h"
#include "pdf/stock_setting.h"
#include "host/printers/lpt1_device.h"
#include "host/printers/lpt1_printer.h"
#include "host/process/monotonic_time.h"
#include "host/files/posix_file_system.h"
#include "host/terminal/presenter.h"
#include "host/terminal/redirected_keys.h"
#include "host/process/signals.h"
#include "host/process/standard_streams.h"
#include "host/process/system_clock.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/text_output.h"

namespace korvan {
namespace {

// "On a new line", as the start checks write their messages. A failed start
// must not read as a good run to whoever started it.
int StartFailure(std::string_view message) {
  std::fputc('\n', stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return kExitFailed;
}

void WriteOnStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// LPT1 with a record of the trouble it reported, for the hint after a
// FatalReport.
class WatchedPrinter : public PrinterDevice {
 public:
  explicit WatchedPrinter(std::string setting)
      : setting_(setting), device_(MakeLpt1Device(setting, StockSettingFromEnvironment())),
        labelStock_(PrinterInUseOf(setting_).labelStock) {}

  PrinterFailure Open() override {
    if (setting_.empty()) defaultPath_ = DefaultPrinterPath();
    return Noted(device_->Open());
  }
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override {
    const PrinterFailure failure = device_->Write(data, size, written);
    // Taking nothing without a reason is trouble too: the channel raises
    // 57 for it.
    if (failure == PrinterFailure::kNone && written == 0 && size > 0) failed_ = true;
    return Noted(failure);
  }
  PrinterFailure EndRun(bool abandoned) override {
    const PrinterFailure failure = device_->EndRun(abandoned);
    return abandoned ? failure : Noted(failure);
  }
  void Close() override { device_->Close(); }
  std::string FailureReason() const override { return device_->FailureReason(); }

  PrinterInUse InUse() const { return {setting_, defaultPath_, failed_, labelStock_}; }
  std::string FailureNotes() const { return device_->FailureNotes(); }

 private:
  PrinterFailure Noted(PrinterFailure failure) {
    if (failure != PrinterFailure::kNone) failed_ = true;
    return failure;
  }

  std::string setting_;
  std::string defaultPath_ = DefaultPrinterPath();
  std::unique_ptr<Lpt1Device> device_;
  std::string labelStock_;  // the PDF label printer's; empty for the other kinds
  bool failed_ = false;
};

// What the program runs on; built once the terminal is set up.
struct LinuxHost {
  LinuxHost(Terminal& terminal, bool keysFromTerminal)
      : terminal_(terminal), clock([this] { Service(); }), printer(Lpt1SettingFromEnvironment()) {
    if (terminal.HasScreen()) presenter.emplace(terminal, MonotonicMs);
    if (keysFromTerminal) {
      KeyDecoder decoder(EscDelayFromSetting(std::getenv("ESCDELAY")));
      AddTerminfoSequences(decoder);
      TerminalKeys::Waiter waiter{[this] { Service(); },
                                  [this] { return !presenter || presenter->Fits(); }};
      keys = std::make_unique<TerminalKeys>(terminal.Options().inFd, std::move(decoder), std::move(waiter));
    } else {
      // The screen may still be a terminal: its size, stop and continue are
      // served while keys come from elsewhere.
      keys = std::make_unique<RedirectedKeys>(terminal.Options().inFd, [this] { Service(); },
                                              [this] { return !presenter || presenter->Fits(); });
    }
    // The printer's waits serve the terminal's signals too.
    SetSignalService([this] { Service(); });
  }
  ~LinuxHost() { SetSignalService({}); }
  LinuxHost(const LinuxHost&) = delete;
  LinuxHost& operator=(const LinuxHost&) = delete;

  Display& TheDisplay() { return presenter ? static_cast<Display&>(*presenter) : text; }

  // The signals that concern the terminal, acted on between reads and
  // during sleeps, never inside a handler.
  void Service() {
    if (TakeStopRequest()) {
      terminal_.Suspend();
      StopNow();
      terminal_.Resume();
      TakeContinued();
      if (presenter) presenter->Redraw();
    }
    if (TakeContinued()) {
      // Stopped from outside (SIGSTOP): the shell may have reset the modes.
      terminal_.Reassert();
      if (presenter) presenter->Redraw();
    }
    if (TakeResize() && presenter) presenter->Resize();
  }

  Terminal& terminal_;
  std::optional<Presenter> presenter;
  TextOutput text;
  SystemClock clock;
  std::unique_ptr<KeySource> keys;
  PosixFileSystem files;
  WatchedPrinter printer;
};

}  // namespace

int RunOnLinux(const std::function<int(Host&, EndReport&)>& program) {
  // A closed input is an input at its end.
  OpenClosedStandardStreams();
  std::setlocale(LC_ALL, "");
  const bool keysFromTerminal = isatty(STDIN_FILENO) == 1;
  const bool screenOnTerminal = isatty(STDOUT_FILENO) == 1;

  // Handlers first: ncurses then leaves SIGINT, SIGTERM and SIGTSTP to us.
  InstallSignalHandlers();
  Terminal terminal;
  std::unique_ptr<LinuxHost> platform;
  try {
    TerminalOptions options;
    options.screen = screenOnTerminal;
    options.keyboard = keysFromTerminal;
    if (!terminal.Start(options)) {
      RestoreSignalHandlers();
      const int status = StartFailure("Error during runtime initialization");
      WriteOnStandardError(InitializationHint(terminal.Failure(), std::getenv("TERM")));
      return status;
    }
    platform = std::make_unique<LinuxHost>(terminal, keysFromTerminal);
  } catch (const std::bad_alloc&) {
    platform.reset();
    terminal.Restore();
    RestoreSignalHandlers();
    return StartFailure("Out of memory");
  }

  Host host{platform->TheDisplay(), *platform->keys, platform->clock, platform->files, platform->printer,
            keysFromTerminal && screenOnTerminal};
  EndReport report;
  int status = kExitDone;
  try {
    status = program(host, report);
  } catch (const ProgramEnd& end) {
    // A termination signal met while the program's end was already under way.
    status = end.exitStatus;
  } catch (...) {
    // Not one of the program's own ends: the terminal comes back first, so
    // the report is readable.
    const std::exception_ptr failure = std::current_exception();
    platform.reset();
    terminal.Restore();
    RestoreSignalHandlers();
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      WriteOnStandardError(MessageLine(std::string("internal failure: ") + error.what()));
    } catch (...) {
      WriteOnStandardError(MessageLine("internal failure"));
    }
    return kExitInternal;
  }
  terminal.Restore();
  if (!screenOnTerminal) {
    // The last screen is the run's output: one that never reached its
    // reader (a closed or full standard output) is a failure, told as the
    // commands tell theirs.
    if (const int error = platform->text.WriteLastPicture(STDOUT_FILENO); error != 0) {
      WriteOnStandardError(
          MessageLine(std::string("cannot write the last screen on standard output: ") + std::strerror(error)));
      if (status == kExitDone) status = kExitFailed;
    }
  }
  // What failed print jobs said, now that the terminal is given back, then
  // what failed under a route, and after it the report, so that where all go
  // to one place the report stands last, as it does on a terminal.
  const std::string notes = platform->printer.FailureNotes();
  WriteOnStandardError(notes);
  for (const std::string& failure : report.untoldFailures) WriteOnStandardError(MessageLine(failure));
  if (report.fatal) WriteOnStandardError(FatalReportLines(*report.fatal, platform->printer.InUse()));
  // A printer that had trouble to tell made a run that did not go well.
  if (!notes.empty() && status == kExitDone) status = kExitFailed;
  platform.reset();
  RestoreSignalHandlers();
  return status;
}

}  // namespace korvan
