#pragma once
// A file read a part at a time, or standard input for "-": what the import
// and the print command read addresses from. Opened at once, so that a file
// that cannot be read is told before anything else is done. A regular file
// that shrinks while it is read (truncated under the reader, rewritten in
// place) is a failure, not an end: what was read of it is not the file. A
// wait for a pipe, a FIFO or a terminal is cut short by a request to end the
// program.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace korvan {

// A file that cannot be opened or read whole: why, in one line.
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
  // InputFileFailure, also for a regular file whose end comes before the
  // size it had when opened or whose size falls below what was read; throws
  // ProgramEnd once a request to end the program has come (the handlers of
  // signals.h installed), also while it waits for input.
  bool Next(std::string& bytes);
  // "standard input", or the file's name, for messages.
  std::string Source() const { return name_ == "-" ? "standard input" : name_; }

 private:
  static constexpr std::size_t kPart = 64 * 1024;
  // Waits until the descriptor has bytes or its end to read, or a request
  // to end the program has come.
  void WaitForInput() const;
  // Throws InputFileFailure when the regular file is now shorter than the
  // bytes read of it, or, `atEnd`, than it was when opened.
  void CheckWhole(bool atEnd) const;

  std::string name_;
  std::istream& standardInput_;
  int fd_ = -1;
  bool owned_ = false;
  // A regular file with a size (not one of /proc's, which all say 0): its
  // size when opened, and the offset read to (from where the descriptor
  // stood when opened, which is 0 but for a standard input part read).
  bool sized_ = false;
  std::uint64_t sizeAtOpen_ = 0;
  std::uint64_t readTo_ = 0;
  // Neither a regular file nor a block device: reading it may wait.
  bool mayWait_ = false;
};

}  // namespace korvan
