#pragma once
// How the fuzz targets of the readers that take a file a part at a time
// feed it: whole, and in two parts split where the choice byte says, which
// must read the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvan::fuzz {

// Where `choice` splits `size` bytes: anywhere from 0 to `size`.
inline std::size_t SplitPoint(std::uint8_t choice, std::size_t size) {
  return size == 0 ? 0 : (static_cast<std::size_t>(choice) * 7919) % (size + 1);
}

// `text` to `feed` in two parts, the first `split` bytes long.
template <typename Feed>
void FeedInTwo(std::string_view text, std::size_t split, Feed&& feed) {
  feed(text.substr(0, split));
  feed(text.substr(split));
}

}  // namespace korvan::fuzz
