#pragma once
// How a command says no before it does anything: an option, a setting or
// a file that cannot be used. The command that met it ends with status 2
// and tells why in one line.

#include <string>
#include <utility>

namespace korvan {

// Thrown where the work stops with nothing made of it: why, as one line of
// text (outside text in it shown by the message writer, quoted by Quoted).
class Refusal {
 public:
  explicit Refusal(std::string why) : why_(std::move(why)) {}
  const std::string& why() const { return why_; }

 private:
  std::string why_;
};

}  // namespace korvan
