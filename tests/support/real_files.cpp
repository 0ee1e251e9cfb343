#include "tests/support/real_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

int MakeNonFile(NonFile kind, const std::filesystem::path& place) {
  const auto fail = [&](const char* step) {
    throw std::runtime_error(std::string("cannot make ") + step + " at " + place.string() + ": " + std::strerror(errno));
  };
  int other = -1;
  switch (kind) {
    case NonFile::kFifo:
    case NonFile::kFifoWithReader:
    case NonFile::kFifoWithWriter:
      if (mkfifo(place.c_str(), 0600) != 0) fail("a FIFO");
      if (kind == NonFile::kFifoWithReader) {
        other = open(place.c_str(), O_RDONLY | O_NONBLOCK);
        if (other < 0) fail("the FIFO's reader");
      } else if (kind == NonFile::kFifoWithWriter) {
        other = open(place.c_str(), O_RDWR);  // a writer that stays
        if (other < 0 || write(other, "\"x\"\r\n", 5) != 5) fail("the FIFO's writer");
      }
      break;
    case NonFile::kLinkToDevZero: std::filesystem::create_symlink("/dev/zero", place); break;
    case NonFile::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (place.string().size() >= sizeof address.sun_path) fail("a socket (the path is too long)");
      std::strcpy(address.sun_path, place.c_str());
      other = socket(AF_UNIX, SOCK_STREAM, 0);
      if (other < 0 || bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          listen(other, 1) != 0)
        fail("a socket");
      break;
    }
    case NonFile::kDirectory: std::filesystem::create_directory(place); break;
    case NonFile::kLinkToDirectory:
      std::filesystem::create_directory(place.parent_path() / "sub");
      std::filesystem::create_directory_symlink(place.parent_path() / "sub", place);
      break;
  }
  return other;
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

DefaultSigpipe::DefaultSigpipe() : saved_(signal(SIGPIPE, SIG_DFL)) {}

DefaultSigpipe::~DefaultSigpipe() { signal(SIGPIPE, saved_); }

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
  facts.state = state.empty() ? '\0' : state[0];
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
