#include "tests/support/real_files.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvan::testing {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvan-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  // The iterator's own descriptor was open while it counted.
  return count - 1;
}

FileSizeLimit::FileSizeLimit() {
  rlimit now{};
  getrlimit(RLIMIT_FSIZE, &now);
  savedSoft_ = now.rlim_cur;
}

void FileSizeLimit::Lower(unsigned long long bytes) {
  if (!lowered_) savedDisposition_ = signal(SIGXFSZ, SIG_IGN);
  lowered_ = true;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot lower the file-size limit");
}

void FileSizeLimit::Lift() {
  if (!lowered_) return;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(savedSoft_);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, savedDisposition_);
  lowered_ = false;
}

}  // namespace korvan::testing
