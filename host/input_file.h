#pragma once
// A file read a part at a time, or standard input for "-": what the import
// and the print command read addresses from. Opened at once, so that a file
// that cannot be read is told before anything else is done.

#include <cstddef>
#include <istream>
#include <string>

namespace korvan {

// A file that cannot be opened or read: why, in one line.
struct InputFileFailure {
  std::string why;
};

class InputFile {
 public:
  // `standardInput` is read for "-": the process's own as a descriptor, so
  // that a failing read is told as one, or a test's stream. Throws
  // InputFileFailure.
  InputFile(const std::string& name, std::istream& standardInput);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next part of the file in `bytes`; false at its end. Throws
  // InputFileFailure.
  bool Next(std::string& bytes);
  // "standard input", or the file's name, for messages.
  std::string Source() const { return name_ == "-" ? "standard input" : name_; }

 private:
  static constexpr std::size_t kPart = 64 * 1024;
  std::string name_;
  std::istream& standardInput_;
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace korvan
