#include "host/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace korvan {

InputFile::InputFile(const std::string& name, std::istream& standardInput) : name_(name), standardInput_(standardInput) {
  if (name_ == "-") {
    if (&standardInput_ == &std::cin) fd_ = STDIN_FILENO;
    return;
  }
  do {
    fd_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw InputFileFailure{"cannot read " + name_ + ": " + std::strerror(errno)};
  owned_ = true;
}

InputFile::~InputFile() {
  if (owned_) close(fd_);
}

bool InputFile::Next(std::string& bytes) {
  bytes.resize(kPart);
  if (fd_ < 0) {
    standardInput_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(standardInput_.gcount()));
    if (standardInput_.bad()) throw InputFileFailure{"cannot read standard input"};
    return !bytes.empty();
  }
  for (;;) {
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return got > 0;
    }
    if (errno != EINTR) throw InputFileFailure{"cannot read " + Source() + ": " + std::strerror(errno)};
  }
}

}  // namespace korvan
