#pragma once
// What every fuzz target shares: a broken property stops the run at once and
// says which, so that libFuzzer keeps the input as a finding and the replay
// driver fails its test with the name of the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvan::fuzz {

// The corpus file being replayed, named in the report; empty under libFuzzer,
// which names its own inputs.
inline std::string& CurrentInput() {
  static std::string name;
  return name;
}

[[noreturn]] inline void Broken(const char* property, const char* file, int line) {
  std::fprintf(stderr, "\nproperty broken: %s\n  at %s:%d\n", property, file, line);
  if (!CurrentInput().empty()) std::fprintf(stderr, "  input %s\n", CurrentInput().c_str());
  std::fflush(stderr);
  std::abort();
}

// Reads the fuzz bytes from the front: fixed-size choices first, the rest as
// data. Past the end every byte reads as 0, so any input is a valid one.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return position_ < size_ ? data_[position_++] : 0; }
  bool Empty() const { return position_ >= size_; }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + position_, size_ - position_);
    position_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace korvan::fuzz

#define KORVAN_CHECK(condition, property) \
  do {                                    \
    if (!(condition)) ::korvan::fuzz::Broken(property, __FILE__, __LINE__); \
  } while (false)
