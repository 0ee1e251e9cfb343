#pragma once
// Runs the import and export commands in-process over a temporary
// directory, with their output and error streams captured.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/export_command.h"
#include "commands/import_command.h"
#include "files/label_record.h"
#include "codepage/cp437.h"
#include "host/files/posix_file_system.h"
#include "tests/support/real_files.h"

namespace korvan::testing {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The bytes of a mailing list holding these labels, as WriteQuotedLine
// writes them: each line in quotes, CR LF after it.
inline std::string ListBytes(const std::vector<LabelRecord>& labels) {
  std::string bytes;
  for (const LabelRecord& label : labels)
    for (const LabelLine& line : label) bytes += "\"" + line + "\"\r\n";
  return bytes;
}

inline std::string FixturePath(const std::string& name) { return std::string(KORVAN_CONVERT_FIXTURES) + "/" + name; }

// Labels written in UTF-8, as the list stores them in code page 437.
inline std::vector<LabelRecord> Cp437Labels(const std::vector<std::array<std::string, 5>>& labels) {
  std::vector<LabelRecord> records;
  for (const auto& label : labels) {
    LabelRecord& record = records.emplace_back();
    for (std::size_t i = 0; i < label.size(); ++i) record[i] = Utf8ToCp437(label[i]);
  }
  return records;
}

class ConvertTest : public ::testing::Test {
 protected:
  // The user's own country comes from the locale's settings: none here,
  // unless a test gives --country.
  ConvertTest() {
    for (const char* variable : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
      if (const char* value = std::getenv(variable)) saved_.emplace_back(variable, value);
      unsetenv(variable);
    }
  }
  ~ConvertTest() override {
    for (const auto& [variable, value] : saved_) setenv(variable.c_str(), value.c_str(), 1);
  }

  CommandRun Import(const std::vector<std::string>& arguments, const std::string& standardInput = "") {
    return Run(arguments, standardInput, ImportCommand);
  }
  CommandRun Export(const std::vector<std::string>& arguments) { return Run(arguments, "", ExportCommand); }

  // A file in the temporary directory, by its host path.
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteBytes(directory.path() / name, bytes);
    return (directory.path() / name).string();
  }
  std::string Bytes(const std::string& name) { return ReadBytes(directory.path() / name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(directory.path() / name); }

  TemporaryDirectory directory;
  PosixFileSystem files{directory.path().string()};

 private:
  std::vector<std::pair<std::string, std::string>> saved_;

  template <typename Command>
  CommandRun Run(const std::vector<std::string>& arguments, const std::string& standardInput, Command command) {
    std::istringstream in(standardInput);
    std::ostringstream out, err;
    CommandRun run;
    run.status = command(arguments, files, CommandStreams{in, out, err});
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

}  // namespace korvan::testing
