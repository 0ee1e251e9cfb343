#pragma once
// The bytes below 32 that a continuous-form text printer acts on, and its
// tab stops: the form (continuous_form.h) and the label reader (form_reader.h)
// read the same stream by the same rules.

#include <cstddef>

namespace korvan::form_bytes {

inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kFormFeed = 12;
inline constexpr unsigned char kCarriageReturn = 13;
inline constexpr std::size_t kTabStop = 8;  // a tab moves to the next multiple

}  // namespace korvan::form_bytes
