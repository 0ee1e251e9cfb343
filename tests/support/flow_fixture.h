#pragma once
// Whole flows in-process: the real program against the fake host, in a
// temporary directory of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/screen_loop.h"
#include "host/files/posix_file_system.h"
#include "tests/support/fake_host.h"
#include "tests/support/real_files.h"

namespace korvan::testing {

class FlowTest : public ::testing::Test {
 protected:
  // Runs the program from its title screen until it ends; the exit status.
  int Run() {
    ended = {};
    return RunProgram(fake.host, ended);
  }
  // What the end of the last run tells of the prints and files lost under a
  // route, one a line, with this test's directory shown as DIR.
  std::string Untold() const {
    std::string told;
    const std::string dir = directory.path().string();
    for (std::string line : ended.untoldFailures) {
      for (std::size_t at; (at = line.find(dir)) != std::string::npos;) line.replace(at, dir.size(), "DIR");
      told += line + "\n";
    }
    return told;
  }

  std::string FileBytes(const std::string& name) const { return ReadBytes(directory.path() / name); }
  void PutFile(const std::string& name, const std::string& bytes) const { WriteBytes(directory.path() / name, bytes); }
  bool FileExists(const std::string& name) const { return std::filesystem::exists(directory.path() / name); }

  // The screen as the user saw it at the last wait.
  const TextScreen& Shown() const { return fake.display.shown; }
  std::string ShownRow(int row, int column = 1, int length = 80) const { return RowText(Shown(), row, column, length); }

  // Starts the program at the menu: the title's pause passes.
  ScriptedKeys& keys = fake.keys;

  EndReport ended;
  TemporaryDirectory directory;
  PosixFileSystem files{directory.path().string()};
  FakeHost fake{files};
};

// The attribute of colours f on b, for comparing cells.
constexpr std::uint8_t Colours(int foreground, int background) { return CellAttribute(foreground, background); }

}  // namespace korvan::testing
