#pragma once
// Milliseconds on the host's steady clock, which never goes back (any
// origin): the time that the key decoder and the presenter are given.

#include <chrono>
#include <cstdint>

namespace korvan {

inline std::int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace korvan
