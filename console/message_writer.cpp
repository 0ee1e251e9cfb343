#include "console/message_writer.h"

#include <ostream>

#include "console/utf8.h"

namespace korvan {
namespace {

void AppendEscaped(std::string& shown, unsigned char b) {
  constexpr char kDigits[] = "0123456789abcdef";
  shown += "\\x";
  shown += kDigits[b >> 4];
  shown += kDigits[b & 0x0F];
}

}  // namespace

std::string MessageText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Read read = ReadUtf8(bytes);
    const bool control = read.kind == Utf8Read::Kind::kCharacter &&
                         (read.character < 0x20 || (read.character >= 0x7F && read.character <= 0x9F));
    if (read.kind == Utf8Read::Kind::kCharacter && !control) {
      shown.append(bytes.substr(0, read.length));
    } else {
      // A control character shows all its bytes; a byte sequence that makes
      // no character shows the bytes that cannot begin or continue one, and
      // reading goes on after them.
      for (std::size_t i = 0; i < read.length; ++i) AppendEscaped(shown, static_cast<unsigned char>(bytes[i]));
    }
    bytes.remove_prefix(read.length);
  }
  return shown;
}

std::string MessageLine(std::string_view text, std::string_view prefix) {
  std::string line = MessageText(prefix);
  line += MessageText(text);
  line += '\n';
  return line;
}

void MessageWriter::Line(std::string_view text) { out_ << MessageLine(text, prefix_); }

void MessageWriter::Continued(std::string_view text) { out_ << MessageLine(text, "  "); }

}  // namespace korvan
