#include "convert/input_kind.h"

#include <algorithm>

#include "console/text.h"
#include "convert/text_input.h"

namespace korvan {
namespace {

constexpr std::string_view kSaveAsCsv = "save it as CSV from the spreadsheet (Text CSV, character set UTF-8)";

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
  return true;
}

// The byte-order marks of the character sets iconv reads them in.
struct Mark {
  std::string_view bytes;
  std::string_view encoding;
};
constexpr Mark kMarks[] = {
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32"},
    {"\xFF\xFE", "UTF-16"},
    {"\xFE\xFF", "UTF-16"},
};

// Text whose every other byte is NUL: UTF-16 without its mark, "LE" or "BE".
std::string_view Utf16Order(std::string_view start) {
  const std::size_t looked = std::min<std::size_t>(start.size() & ~std::size_t{1}, 256);
  if (looked < 4) return "";
  std::size_t evenNuls = 0, oddNuls = 0;
  for (std::size_t i = 0; i < looked; ++i)
    if (start[i] == '\0') ++(i % 2 == 0 ? evenNuls : oddNuls);
  const std::size_t pairs = looked / 2;
  if (oddNuls * 10 >= pairs * 8 && evenNuls * 10 <= pairs) return "LE";
  if (evenNuls * 10 >= pairs * 8 && oddNuls * 10 <= pairs) return "BE";
  return "";
}

}  // namespace

InputKind RecogniseInput(std::string_view start, const std::string& encoding) {
  InputKind kind;
  kind.encoding = encoding;
  // Containers and documents, whatever the character set.
  if (start.starts_with("%PDF-")) {
    kind.refusal = "is a PDF document, not CSV or vCard: " + std::string(kSaveAsCsv);
    return kind;
  }
  if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06")) {
    kind.refusal = "is a ZIP container (such as an .ods or .xlsx spreadsheet), not CSV: " + std::string(kSaveAsCsv);
    return kind;
  }
  if (start.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    kind.refusal = "is an older Office file (such as an .xls spreadsheet), not CSV: " + std::string(kSaveAsCsv);
    return kind;
  }
  if (encoding.empty()) {
    for (const Mark& mark : kMarks) {
      if (start.starts_with(mark.bytes)) {
        kind.encoding = kind.byteOrderMark = std::string(mark.encoding);
        break;
      }
    }
  }
  // The text the file begins with.
  std::string text;
  if (kind.encoding.empty()) {
    if (start.find('\0') != std::string_view::npos) {
      const std::string_view order = Utf16Order(start);
      kind.refusal = !order.empty() ? "looks like UTF-16 text without a byte-order mark: give --encoding UTF-16" + std::string(order)
                                    : "holds NUL bytes, so it is no text file: " + std::string(kSaveAsCsv);
      return kind;
    }
    text.assign(start);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  } else {
    TextDecoder decoder(kind.encoding);
    decoder.Decode(start, text);  // as much as decodes: the reading tells a fault
  }
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::string_view begun = first == std::string::npos ? std::string_view() : std::string_view(text).substr(first);
  if (StartsWithCaseless(begun, "BEGIN:VCARD")) {
    kind.format = InputKind::Format::kVcard;
  } else if (StartsWithCaseless(begun, "<!DOCTYPE HTML") || StartsWithCaseless(begun, "<HTML")) {
    kind.refusal = "is HTML (a web page), not CSV: " + std::string(kSaveAsCsv);
  } else if (StartsWithCaseless(begun, "<?XML") || StartsWithCaseless(begun, "<!DOCTYPE") || StartsWithCaseless(begun, "<!--") ||
             StartsWithCaseless(begun, "<office:")) {
    kind.refusal = "is XML (such as a .fods spreadsheet), not CSV: " + std::string(kSaveAsCsv);
  } else if (begun.starts_with("{\\rtf")) {
    kind.refusal = "is an RTF document, not CSV: " + std::string(kSaveAsCsv);
  }
  return kind;
}

}  // namespace korvan
