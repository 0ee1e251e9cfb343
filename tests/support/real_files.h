#pragma once
// For tests on the real host: temporary directories, whole-file reads and
// writes, and the count of open descriptors, to show that none leaked.

#include <filesystem>
#include <string>

namespace korvan::testing {

// A fresh directory under the system's temporary folder, removed with
// everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The descriptors this process has open now.
int OpenDescriptors();

}  // namespace korvan::testing
