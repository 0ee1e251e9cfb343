#include "convert/label_lines.h"

#include <algorithm>

#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"
#include "convert/unicode_lines.h"

namespace korvan {
namespace {

// Changes of one piece told on its line at most; the rest counted.
constexpr std::size_t kChangesTold = 8;

std::string Numbers(std::vector<std::size_t> numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + std::string.
    if (i > 0) text += '+';
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace

std::string SourceText(const Source& source) {
  if (source.column == 0) return "line " + std::to_string(source.row);
  return "row " + std::to_string(source.row) + ", column " + std::to_string(source.column);
}

std::string SourceText(const std::vector<Piece>& pieces) {
  if (pieces.empty()) return "";
  std::vector<std::size_t> numbers;
  const bool lines = pieces.front().source.column == 0;
  for (const Piece& piece : pieces) {
    const std::size_t number = lines ? piece.source.row : piece.source.column;
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
  }
  const std::string many = numbers.size() == 1 ? "" : "s";
  if (lines) return "line" + many + " " + Numbers(numbers);
  return "row " + std::to_string(pieces.front().source.row) + ", column" + many + " " + Numbers(numbers);
}

Text LabelLines::ConvertQuietly(const std::string& utf8) {
  return unicode_ ? MakePrintable(utf8).text : conversion_.Convert(utf8).text;
}

Text LabelLines::Convert(const Piece& piece) {
  ConvertedText converted;
  if (unicode_) {
    PrintableLine printable = MakePrintable(piece.text);
    converted.text = std::move(printable.text);
    converted.changes = std::move(printable.changes);
  } else {
    converted = conversion_.Convert(piece.text);
  }
  if (!converted.changes.empty()) {
    std::string told;
    for (std::size_t i = 0; i < converted.changes.size() && i < kChangesTold; ++i) told += (i ? "; " : "") + converted.changes[i];
    if (converted.changes.size() > kChangesTold)
      told += "; and " + Counted(converted.changes.size() - kChangesTold, "more change", "more changes");
    reports_.Add(ReportKind::kChange, SourceText(piece.source) + ": " + told);
  }
  return std::move(converted.text);
}

void LabelLines::Fit(Text& text, const std::string& where, std::size_t leftOut) {
  // Characters: bytes of code page 437, or of UTF-8 those that begin one.
  const std::size_t characters = unicode_ ? CharacterCount(text) : text.size();
  if (characters > kLongestLine || leftOut > 0) {
    std::size_t kept = std::min(text.size(), kLongestLine);
    if (unicode_) {
      kept = 0;
      for (std::size_t count = 0; kept < text.size(); ++kept)
        if ((static_cast<unsigned char>(text[kept]) & 0xC0) != 0x80 && count++ == kLongestLine) break;
    }
    const std::string cut = unicode_ ? text.substr(kept) : Cp437ToUtf8(text.substr(kept));
    reports_.Add(ReportKind::kCut, where + ": cut to " + std::to_string(std::min(characters, kLongestLine)) +
                                       " characters; left out: " + QuotedPart(cut, leftOut));
    text.resize(kept);
  } else if (!unicode_ && characters > kLabelWidth) {
    reports_.Add(ReportKind::kLong,
                 where + ": longer than the label's " + std::to_string(kLabelWidth) + " characters (" + std::to_string(characters) + ")");
  }
}

LabelRecord LabelLines::Make(const std::vector<PlannedLine>& lines, bool closeUp) {
  LabelRecord label;
  std::vector<bool> fixed(label.size(), true);
  for (std::size_t line = 0; line < lines.size() && line < label.size(); ++line) {
    const PlannedLine& planned = lines[line];
    fixed[line] = planned.fixed;
    Text& text = label[line];
    std::size_t leftOut = 0;
    for (const Piece& piece : planned.pieces) {
      leftOut += piece.charactersLeftOut;
      if (piece.text.empty()) continue;
      const Text converted = Convert(piece);
      if (converted.empty()) continue;
      if (!text.empty()) text += piece.joint;
      text += converted;
    }
    Fit(text, SourceText(planned.pieces), leftOut);
  }
  if (!closeUp) return label;
  // The lines with text, and the fixed empty ones, keep their order; the
  // other empty lines go to the end.
  LabelRecord closed;
  std::size_t next = 0;
  for (std::size_t line = 0; line < label.size(); ++line)
    if (!label[line].empty() || fixed[line]) closed[next++] = label[line];
  return closed;
}

}  // namespace korvan
