#include "host/linux_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "console/program_end.h"
#include "host/key_decoder.h"
#include "host/lpt1_printer.h"
#include "host/posix_file_system.h"
#include "host/presenter.h"
#include "host/redirected_keys.h"
#include "host/signals.h"
#include "host/system_clock.h"
#include "host/terminal.h"
#include "host/terminal_keys.h"
#include "host/text_output.h"

namespace korvan {
namespace {

// "On a new line", as the start checks write their messages.
int StartFailure(std::string_view message) {
  std::fputc('\n', stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}

// What the program runs on; built once the terminal is set up.
struct LinuxHost {
  LinuxHost(Terminal& terminal, bool keysFromTerminal)
      : terminal_(terminal), clock([this] { Service(); }), printer(Lpt1SettingFromEnvironment()) {
    if (terminal.HasScreen()) presenter.emplace(terminal);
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
  }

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
  Lpt1Printer printer;
};

// Descriptors 0 to 2 that the program was started without are opened on
// /dev/null, before anything else opens one: otherwise the next descriptor
// opened (the signal wake-up pipe, a label file) would be taken for standard
// input or output. A closed input is then an input at its end.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free descriptor: `fd` itself, as those below it are open.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int RunOnLinux(const std::function<int(Host&)>& program) {
  OpenClosedStandardDescriptors();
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
      return StartFailure("Error during runtime initialization");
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
  int status = 0;
  try {
    status = program(host);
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
      std::fprintf(stderr, "korvan: internal failure: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "korvan: internal failure\n");
    }
    return 70;
  }
  terminal.Restore();
  if (!screenOnTerminal) platform->text.WriteLastPicture(STDOUT_FILENO);
  platform.reset();
  RestoreSignalHandlers();
  return status;
}

}  // namespace korvan
