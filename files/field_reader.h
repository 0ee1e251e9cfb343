#pragma once
// The rule by which label files are read back, one field at a time, over any
// source of bytes. Pure: the file slot feeds it from its read buffer, tests
// from a string.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "files/label_record.h"

namespace korvan {

// Bytes in order, looked at one ahead. The end of the data is the end of the
// bytes or a 1Ah byte: Peek gives kEndOfData there, and the reader never
// advances past it, so nothing after a 1Ah byte is ever read.
class ByteSource {
 public:
  static constexpr int kEndOfData = -1;
  virtual ~ByteSource() = default;
  // The next byte (0-255), or kEndOfData.
  virtual int Peek() = 0;
  // Precondition: Peek() has just given a byte.
  virtual void Advance() = 0;
  // The bytes at hand from the next one on, for taking a run of them at
  // once; may be empty while more are to come. A 1Ah byte among them still
  // ends the data: a caller stops before it.
  virtual std::string_view Buffered() { return {}; }
  // Precondition: n <= Buffered().size(), and no 1Ah byte among the n.
  virtual void Skip(std::size_t n) {
    for (; n > 0; --n) Advance();
  }
};

// The next field, its separator consumed; nothing when the end of the data
// comes before the field begins (the caller raises 62).
std::optional<LabelLine> ReadFieldFrom(ByteSource& source);

// A source over bytes held in memory; the bytes must outlive it.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  int Peek() override;
  void Advance() override { ++position_; }
  std::string_view Buffered() override { return bytes_.substr(std::min(position_, bytes_.size())); }
  void Skip(std::size_t n) override { position_ += n; }
  std::size_t Position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace korvan
