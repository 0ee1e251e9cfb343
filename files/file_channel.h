#pragma once
// The single file slot through which every label file is written and read.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/host_interfaces.h"
#include "files/field_reader.h"
#include "files/label_record.h"
#include "files/plain_lines.h"

namespace korvan {

// What the program was doing when the file system failed: the same kind of
// failure has different numbers in different places (no free handle is 67
// when writing but 53 when reading).
enum class FileOperation { kOpenForWriting, kOpenForReading, kWrite, kRead, kClose, kList, kFreeSpace };

// The error number of a failure, from the one table that maps them; 0 for
// FileFailure::kNone.
int FileErrorNumber(FileFailure failure, FileOperation operation);

class FileChannel {
 public:
  explicit FileChannel(FileSystem& files) : files_(files) {}
  // A slot still open at the end closes quietly, so no descriptor is left.
  ~FileChannel() { CloseQuietly(); }
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // Forms the name from the typed text and the extension (".LP1" or ".lpi"),
  // then opens, replacing an existing file. Raises 64, 68, 55, 76, 75, 70, 67.
  void OpenForWriting(const Text& typedName, const Text& extension);
  // Raises 64, 68, 55, 76, 75, 70, 53.
  void OpenForReading(const Text& typedName, const Text& extension);
  // Appends the quoted line and CR LF. Raises 61 when the disk takes fewer
  // bytes, closing the slot at once; the file is first cut back to the end
  // of the last line written whole, so it never ends in part of a line.
  void WriteQuotedLine(const LabelLine& line);
  // The next field by the reading rule. Raises 62 at the end of the data.
  LabelLine ReadField();
  // The same into `line`, whose room is used again: reading a whole list
  // into the current label makes no allocation a field.
  void ReadFieldInto(LabelLine& line);
  // The next fields into `lines`, in order: a label at a time.
  void ReadFieldsInto(std::span<LabelLine> lines);
  // The plain lines (files/plain_lines.h) from the next field on, as far
  // as the read window goes, with texts shorter than `textLimit`; nothing
  // once the window's bytes are all taken. The first call for a window
  // marks it. Nothing is read until TakeThrough.
  PlainLineScan PlainLines(std::size_t textLimit);
  // The lines `scan` gave are read: the next field is the one after them.
  // Precondition: `scan` came from PlainLines, and nothing was read since.
  void TakeThrough(const PlainLineScan& scan) { position_ = scan.Position(); }
  // True when reading would meet the end of the data at once; consumes nothing.
  // Asked before every label of a list, so a byte at hand answers here.
  bool AtFileEnd() {
    if (position_ < filled_ && buffer_[position_] != kEndOfFileMark) return false;
    return AtFileEndBeyondWindow();
  }
  // Closes; nothing when already closed. Every line went to the host when it
  // was written, so only the close itself can fail: 61, 57 and the like.
  void CloseChannel();
  // Closes without raising, whatever the host says.
  void CloseQuietly();

  bool IsOpen() const { return mode_ != Mode::kClosed; }

 private:
  enum class Mode { kClosed, kWriting, kReading };

  // Where the first byte of some kind stands at or after a place in the
  // window, looked for once and kept while the places asked about lie
  // between the one it was looked for from and it: a flow asks at every
  // label, and most ask far before the byte.
  class FirstAhead {
   public:
    template <typename Find>
    std::size_t From(std::size_t place, Find&& find) {
      if (place < from_ || place > at_) {
        from_ = place;
        at_ = find(place);
      }
      return at_;
    }
    // For a new window.
    void Forget() { from_ = static_cast<std::size_t>(-1); }

   private:
    std::size_t from_ = static_cast<std::size_t>(-1);  // nothing looked for
    std::size_t at_ = 0;
  };

  // Reading goes through buffer_, filled from the host as it runs out.
  class Reader : public ByteSource {
   public:
    explicit Reader(FileChannel& channel) : channel_(channel) {}
    int Peek() override;
    void Advance() override { ++channel_.position_; }
    std::string_view Buffered() override {
      return {channel_.buffer_.data() + channel_.position_, channel_.filled_ - channel_.position_};
    }
    void Skip(std::size_t n) override { channel_.position_ += n; }

   private:
    FileChannel& channel_;
  };

  // The byte that ends the data of a label file wherever it stands.
  static constexpr char kEndOfFileMark = 0x1A;

  // AtFileEnd when the window has no byte to tell: the host is asked.
  bool AtFileEndBeyondWindow();
  // A place at or after the read position before which the window holds no
  // NUL and no end mark: the first of them, or where the looking stopped.
  std::size_t PlainUntil();
  void Open(const Text& typedName, const Text& extension, Mode mode);
  // The plain field, a quoted value then a comma or CR LF, taken straight
  // from the window when all of it is there; false (nothing consumed) for
  // anything else, which the reading rule then takes byte by byte.
  bool TakeQuotedField(LabelLine& line);
  // Precondition: reading, every buffered byte taken. Raises a disk fault.
  void Refill();
  void MarkClosed();

  FileSystem& files_;
  Mode mode_ = Mode::kClosed;
  FileHandle handle_ = -1;
  // One buffer for both: writing, the line being written, handed to the host
  // whole; reading, a 64 KiB window of the file, position_ <= filled_ <=
  // 64 KiB, and kWindowSpare bytes after it for PlainLines.
  std::vector<char> buffer_;
  std::size_t position_ = 0;  // reading: next byte of buffer_
  std::size_t filled_ = 0;    // reading: bytes of buffer_ read from the host
  bool endOfFile_ = false;    // reading: the host has no further byte
  std::uint64_t wholeLineBytes_ = 0;  // writing: bytes of the lines the host took whole
  FirstAhead plainUntil_;  // reading: see PlainUntil
  // Reading, for PlainLines: the window's marks, made at the first call for
  // it, and the first stray byte.
  bool marked_ = false;
  std::vector<std::uint64_t> lineEnds_;
  std::vector<std::uint64_t> strayBytes_;
  FirstAhead nextStray_;
};

}  // namespace korvan
