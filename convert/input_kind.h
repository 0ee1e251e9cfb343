#pragma once
// What a file to import is, told by its first bytes and never by its name:
// CSV, a vCard file, text in UTF-16 or UTF-32 with a byte-order mark, or a
// file that is plainly neither (XML, HTML, PDF, a ZIP container such as
// .ods and .xlsx, an older Office file, a file of NUL bytes), which is
// refused with a hint.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

// Bytes looked at, at most, before the file is read.
constexpr std::size_t kRecognisedFrom = 4096;

struct InputKind {
  enum class Format { kCsv, kVcard };
  Format format = Format::kCsv;
  // The character set to read with: --encoding, else the one a byte-order
  // mark names; empty for UTF-8.
  std::string encoding;
  // The character set a byte-order mark named when --encoding named none.
  std::string byteOrderMark;
  // Empty, or why the file is refused, with what to do instead ("is XML
  // ...: save it as CSV from the spreadsheet").
  std::string refusal;
};

// `start`: the first bytes of the file (fewer only when it is shorter);
// `encoding`: --encoding, or empty.
InputKind RecogniseInput(std::string_view start, const std::string& encoding);

}  // namespace korvan
