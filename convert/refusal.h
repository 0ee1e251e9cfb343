#pragma once
// How the conversion says no: a file that cannot be read as addresses, an
// option that cannot be used. The command that met it ends with status 2
// and tells why in one line.

#include <string>
#include <string_view>
#include <utility>

namespace korvan {

// Thrown where a conversion stops with nothing made of it: why, as one line
// of text.
class Refusal {
 public:
  explicit Refusal(std::string why) : why_(std::move(why)) {}
  const std::string& why() const { return why_; }

 private:
  std::string why_;
};

// Outside text in a message, in double quotes.
// Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string.
inline std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

}  // namespace korvan
