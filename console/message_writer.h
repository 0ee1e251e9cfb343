#pragma once
// Every message that leaves the program (standard error, the commands'
// messages on standard output, the lines after the end) is written through
// here, so that no outside text (a file name, a setting, a printer command's
// own error output) reaches a terminal raw: each control byte (C0, tab
// included, DEL, and the C1 controls U+0080 to U+009F) and each byte that is
// not part of valid UTF-8 shows as \xNN. Only the line end that closes a
// message is written as it is.

#include <iosfwd>
#include <string>
#include <string_view>

namespace korvan {

// `bytes` as it may stand inside a one-line message.
std::string MessageText(std::string_view bytes);

// Outside text in a message, in double quotes: "SMITH.LPI". Appended: GCC
// 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string.
inline std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// One message line: `prefix` and `text` shown as MessageText shows them,
// then a line feed.
std::string MessageLine(std::string_view text, std::string_view prefix = "korvan: ");

// Writes message lines on one stream, each with the same prefix
// ("korvan: ", "korvan: import: ").
class MessageWriter {
 public:
  explicit MessageWriter(std::ostream& out, std::string_view prefix = "korvan: ") : out_(out), prefix_(prefix) {}

  // One message, with the prefix.
  void Line(std::string_view text);
  // A line that goes on the message before it: indented, without the prefix.
  void Continued(std::string_view text);

  std::ostream& Stream() const { return out_; }

 private:
  std::ostream& out_;
  std::string prefix_;
};

}  // namespace korvan
