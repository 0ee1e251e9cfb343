#pragma once
// Bytes as a reader sees them: control codes by name, so a failed
// comparison of label file contents reads clearly.

#include <cstdio>
#include <string>
#include <vector>

namespace korvan::testing {

inline std::string VisibleBytes(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (code == 0) {
      out += "<NUL>";
    } else if (code == 0x1A) {
      out += "<EOF>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (code < 0x20 || code >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", code);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

inline std::string VisibleList(const std::vector<std::string>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + VisibleBytes(values[i]);
  return out + "}";
}

}  // namespace korvan::testing
