#include "files/field_reader.h"

namespace korvan {
namespace {

constexpr int kQuote = 0x22;
constexpr int kComma = 0x2C;
constexpr int kCarriageReturn = 0x0D;
constexpr int kLineFeed = 0x0A;
constexpr int kSpace = 0x20;
constexpr int kTab = 0x09;
constexpr int kNul = 0x00;
constexpr char kEndOfFileMark = 0x1A;

void SkipSpaces(ByteSource& source) {
  while (source.Peek() == kSpace) source.Advance();
}

// A carriage return ends a line, and a line feed directly after it belongs to
// the same line end.
void ConsumeLineEnd(ByteSource& source) {
  source.Advance();
  if (source.Peek() == kLineFeed) source.Advance();
}

// A byte inside quotes that is simply part of the value.
bool PlainInQuotes(char c) { return c != kQuote && c != kNul && c != kEndOfFileMark; }

// Precondition: the opening quote has been consumed.
LabelLine ReadQuoted(ByteSource& source) {
  LabelLine value;
  for (;;) {
    // The plain bytes at hand go in at once; the byte that stops them is
    // taken below, one at a time.
    const std::string_view ahead = source.Buffered();
    std::size_t plain = 0;
    while (plain < ahead.size() && PlainInQuotes(ahead[plain])) ++plain;
    value.append(ahead.data(), plain);
    source.Skip(plain);
    const int c = source.Peek();
    // The end of the data ends the value without an error.
    if (c == ByteSource::kEndOfData) return value;
    source.Advance();
    if (c == kQuote) break;
    if (c != kNul) value += static_cast<char>(c);
  }
  SkipSpaces(source);
  const int next = source.Peek();
  if (next == kComma) {
    source.Advance();
  } else if (next == kCarriageReturn) {
    ConsumeLineEnd(source);
  }
  // Anything else is left for the next field.
  return value;
}

LabelLine TrimUnquoted(const Text& collected) {
  std::size_t first = 0;
  while (first < collected.size() &&
         (collected[first] == kSpace || collected[first] == kTab || collected[first] == kLineFeed))
    ++first;
  std::size_t last = collected.size();
  while (last > first && collected[last - 1] == kSpace) --last;
  if (first < last && collected[first] == kQuote) {
    // Only spaces follow `last`, so a closing quote found is inside.
    const std::size_t close = collected.find(static_cast<char>(kQuote), first + 1);
    return collected.substr(first + 1, (close == Text::npos ? last : close) - (first + 1));
  }
  return collected.substr(first, last - first);
}

LabelLine ReadUnquoted(ByteSource& source) {
  Text collected;
  for (;;) {
    const int c = source.Peek();
    if (c == ByteSource::kEndOfData) break;
    if (c == kComma) {
      source.Advance();
      break;
    }
    if (c == kCarriageReturn) {
      ConsumeLineEnd(source);
      break;
    }
    source.Advance();
    if (c == kLineFeed) {
      // A line feed is dropped, and a carriage return right after it with it:
      // such a pair does not end the field.
      if (source.Peek() == kCarriageReturn) source.Advance();
      continue;
    }
    if (c != kNul) collected += static_cast<char>(c);
  }
  return TrimUnquoted(collected);
}

}  // namespace

std::optional<LabelLine> ReadFieldFrom(ByteSource& source) {
  SkipSpaces(source);
  const int first = source.Peek();
  if (first == ByteSource::kEndOfData) return std::nullopt;
  if (first == kQuote) {
    source.Advance();
    return ReadQuoted(source);
  }
  return ReadUnquoted(source);
}

int MemoryByteSource::Peek() {
  if (position_ >= bytes_.size()) return kEndOfData;
  const int c = static_cast<unsigned char>(bytes_[position_]);
  return c == 0x1A ? kEndOfData : c;
}

}  // namespace korvan
