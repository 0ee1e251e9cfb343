#pragma once
// The single file slot through which every label file is written and read.

#include <cstddef>
#include <vector>

#include "console/host_interfaces.h"
#include "labels/label_record.h"

namespace korvan {

class FileChannel {
 public:
  explicit FileChannel(FileSystem& files) : files_(files) {}

  // Forms the name from the typed text and the extension (".LP1" or ".lpi"),
  // then opens, replacing an existing file. Raises 64, 68, 55, 76, 75, 70, 67.
  void OpenForWriting(const Text& typedName, const Text& extension);
  // Raises 64, 68, 55, 76, 75, 70, 53.
  void OpenForReading(const Text& typedName, const Text& extension);
  // Appends the quoted line and CR LF. Raises 61 when the disk takes fewer
  // bytes, closing the slot at once.
  void WriteQuotedLine(const LabelLine& line);
  // The next field by the reading rule. Raises 62 at the end of the data.
  LabelLine ReadField();
  // True when reading would meet the end of the data at once; consumes nothing.
  bool AtFileEnd();
  // Writes what is buffered and closes; nothing when already closed. Raises 61.
  void CloseChannel();
  // Closes without raising: buffered lines the disk does not take are dropped.
  void CloseQuietly();

  bool IsOpen() const { return mode_ != Mode::kClosed; }

 private:
  enum class Mode { kClosed, kWriting, kReading };

  FileSystem& files_;
  Mode mode_ = Mode::kClosed;
  FileHandle handle_ = -1;
  std::vector<char> buffer_;
  std::size_t position_ = 0;  // reading: next byte of buffer_
  bool endOfFile_ = false;    // reading: the host has no further byte
};

}  // namespace korvan
