// Korvan: an address-label maker for an 80 x 25 colour text screen.

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/screen_loop.h"
#include "host/linux_program.h"

namespace {

// The commands that run without the screen, each a row of the usage; they
// follow --help and --version, which the command line has of its own.
std::vector<korvan::Command> Commands() { return {}; }

// Settings whose value is checked before the terminal is touched, so that
// one that cannot be used is told plainly (status 2) rather than met in the
// middle of a run.
std::vector<korvan::SettingCheck> SettingChecks() { return {}; }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvan::CommandLine line;
  line.commands = Commands();
  line.settings = SettingChecks();
  line.interactive = [] {
    return korvan::RunOnLinux(
        [](korvan::Host& host, korvan::EndReport& report) { return korvan::RunProgram(host, report); });
  };
  return korvan::RunCommandLine(line, arguments, std::cout, std::cerr);
}
