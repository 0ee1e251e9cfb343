#pragma once
// Text from outside the program (an argument, a setting) as it may stand in
// a one-line message: a control byte would break the line or act on the
// terminal, so each shows as \xNN; every other byte passes as it is.

#include <string>
#include <string_view>

namespace korvan {

inline std::string MessageText(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      shown += "\\x";
      shown += kDigits[b >> 4];
      shown += kDigits[b & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace korvan
