#include "tests/support/real_files.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <sstream>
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

ProcessFacts ReadProcessFacts(pid_t process) {
  ProcessFacts facts;
  const std::filesystem::path proc = "/proc/" + std::to_string(process);
  const std::string stat = ReadBytes(proc / "stat");
  // pid (comm) state ppid pgrp session tty_nr ...; comm may hold blanks.
  const std::size_t afterName = stat.rfind(')');
  if (afterName == std::string::npos) return facts;
  std::istringstream fields(stat.substr(afterName + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, tty = 0;
  if (!(fields >> state >> parent >> group >> session >> tty)) return facts;
  facts.session = static_cast<pid_t>(session);
  facts.controllingTerminal = static_cast<int>(tty);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc / "fd", error)) {
    const int fd = std::stoi(entry.path().filename().string());
    std::error_code ignored;
    facts.descriptors[fd] = std::filesystem::read_symlink(entry.path(), ignored).string();
    std::istringstream info(ReadBytes(proc / "fdinfo" / entry.path().filename()));
    std::string key;
    while (info >> key) {
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        // O_CLOEXEC as fdinfo shows it (02000000 on Linux).
        facts.closeOnExec[fd] = (std::stoul(octal, nullptr, 8) & 02000000) != 0;
        break;
      }
    }
  }
  facts.found = !error;
  return facts;
}

std::string DescriptorListing(const ProcessFacts& facts) {
  std::string listing;
  for (const auto& [fd, target] : facts.descriptors) listing += std::to_string(fd) + " -> " + target + "\n";
  return listing;
}

}  // namespace korvan::testing
