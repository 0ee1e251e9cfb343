#include "pdf/document_joiner.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "pdf/pdf_syntax.h"

namespace korvan {
namespace {

using namespace pdf_syntax;

constexpr std::uint32_t kNoObject = 0xFFFFFFFF;
constexpr std::uint32_t kPageTree = 1;  // the joined document's page tree
// Bytes kept back between objects: an object's header, "N G obj", that a
// write cuts stays whole.
constexpr std::size_t kHeaderTail = 32;
constexpr std::size_t kLongestObject = 16 << 20;  // past its streams' data

std::uint64_t NumberOf(std::string_view token) {
  std::uint64_t value = 0;
  for (const char c : token) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// What the joiner needs of an object's dictionary.
struct Entries {
  std::string_view type;
  std::uint64_t parent = 0;
  bool information = false;  // the document's information: /Producer, no /Type
};

Entries EntriesOf(std::string_view text, std::size_t open, std::size_t end) {
  Entries entries;
  bool producer = false;
  for (Lexeme key = NextToken(text, open); key.end < end;) {
    key = NextToken(text, key.end);
    if (key.token != Token::kName) break;
    const std::size_t past = PastValue(text, key.end);
    if (past == kUnfinished) break;
    const Lexeme value = NextToken(text, key.end);
    const std::string_view name = TextOf(text, key);
    if (name == "/Type" && value.token == Token::kName) entries.type = TextOf(text, value);
    if (name == "/Parent" && value.token == Token::kOther && IsWholeNumber(TextOf(text, value))) {
      entries.parent = NumberOf(TextOf(text, value));
    }
    if (name == "/Producer") producer = true;
    key.end = past;
  }
  entries.information = producer && entries.type.empty();
  return entries;
}

// Where "N G obj" begins when its keyword stands at `at`; npos when the
// bytes before it are not such a header.
std::size_t HeaderStart(std::string_view text, std::size_t at) {
  std::size_t n = at;
  const auto skip = [&](auto test) {
    const std::size_t from = n;
    while (n > 0 && test(text[n - 1])) --n;
    return n < from;
  };
  if (!skip(IsWhite) || !skip(IsDigit) || !skip(IsWhite) || !skip(IsDigit)) return std::string_view::npos;
  if (n > 0 && !IsWhite(text[n - 1]) && !IsDelimiter(text[n - 1])) return std::string_view::npos;
  return n;
}

}  // namespace

void DocumentJoiner::Numbers::Set(std::size_t index, std::uint32_t value) {
  while (index >= chunks_.size() * kChunk) {
    chunks_.push_back(std::make_unique<std::uint32_t[]>(kChunk));
    std::fill_n(chunks_.back().get(), kChunk, kNoObject);
  }
  chunks_[index / kChunk][index % kChunk] = value;
  size_ = std::max(size_, index + 1);
}

std::uint32_t DocumentJoiner::Numbers::Get(std::size_t index) const {
  return index < size_ ? chunks_[index / kChunk][index % kChunk] : kNoObject;
}

bool DocumentJoiner::Emit(const char* data, std::size_t size) {
  if (size == 0 || failed_) return !failed_;
  if (!out_(reinterpret_cast<const unsigned char*>(data), size)) failed_ = true;
  position_ += size;
  return !failed_;
}

void DocumentJoiner::Pass(std::size_t size, bool drop) {
  if (!drop) Emit(held_.data(), size);
  held_.erase(0, size);
}

std::uint32_t DocumentJoiner::NewNumber(std::uint64_t old) const {
  return old == partPageTree_ ? kPageTree : static_cast<std::uint32_t>(old + moveBy_);
}

bool DocumentJoiner::TakeObject() {
  const std::string_view text(held_);
  // No object is whole before its value's end keyword comes: read it only
  // then, not again at each of the writes that bring it (Cairo writes a
  // page tree's kids one a write).
  const std::size_t from = scanned_ > 8 ? scanned_ - 8 : 0;
  scanned_ = text.size();
  if (FindKeyword(text, "endobj", from) == std::string_view::npos &&
      FindKeyword(text, "stream", from) == std::string_view::npos && text.size() <= kLongestObject) {
    return false;
  }
  const Lexeme number = NextToken(text, 0);
  const Lexeme generation = NextToken(text, number.end);
  const Lexeme obj = NextToken(text, generation.end);
  if (obj.token == Token::kIncomplete) return false;
  const std::size_t valueEnd = PastValue(text, obj.end);
  const Lexeme keyword = valueEnd == kUnfinished ? Lexeme{} : NextToken(text, valueEnd);
  if (keyword.token == Token::kIncomplete) {
    if (text.size() <= kLongestObject) return false;
    // Nothing Cairo writes: passed as it is.
    Pass(text.size(), false);
    place_ = Place::kBetweenObjects;
    return true;
  }
  const bool stream = TextOf(text, keyword) == "stream";
  const Lexeme value = NextToken(text, obj.end);
  const Entries entries = value.token == Token::kDictionaryOpen ? EntriesOf(text, value.start, valueEnd) : Entries{};
  const std::uint64_t old = NumberOf(TextOf(text, number));
  if (entries.type == "/Page" && entries.parent != 0) partPageTree_ = entries.parent;

  if (joined_ && old == partPageTree_ && !stream) {
    // The part's page tree: its pages go into the joined document's.
    held_.erase(0, keyword.end);
    place_ = Place::kBetweenObjects;
    return true;
  }
  const std::uint32_t renumbered = NewNumber(old);
  offsets_.Set(renumbered, static_cast<std::uint32_t>(position_ - parts_.back().start));
  highest_ = std::max(highest_, renumbered);
  if (entries.type == "/Page") pages_.Append(renumbered);
  if (entries.type == "/Catalog") catalog_ = renumbered;
  if (entries.information) info_ = renumbered;

  if (moveBy_ == 0 && partPageTree_ == kPageTree) {
    Emit(text.data(), keyword.end);
  } else {
    // Every "N G R" and the header's own number, numbered on.
    std::string moved;
    std::size_t copied = 0;
    const auto replace = [&](const Lexeme& at) {
      moved.append(text.substr(copied, at.start - copied));
      moved += std::to_string(NewNumber(NumberOf(TextOf(text, at))));
      copied = at.end;
    };
    replace(number);
    Lexeme before[2] = {};
    for (Lexeme token = NextToken(text, obj.end); token.start < valueEnd; token = NextToken(text, token.end)) {
      if (token.token == Token::kOther && TextOf(text, token) == "R" && before[0].token == Token::kOther &&
          before[1].token == Token::kOther && IsWholeNumber(TextOf(text, before[0])) &&
          IsWholeNumber(TextOf(text, before[1]))) {
        replace(before[0]);
      }
      before[0] = before[1];
      before[1] = token;
    }
    moved.append(text.substr(copied, keyword.end - copied));
    Emit(moved.data(), moved.size());
  }
  held_.erase(0, keyword.end);
  if (stream) {
    place_ = Place::kInStream;
  } else {
    if (joined_) Emit("\n", 1);
    place_ = Place::kBetweenObjects;
  }
  return true;
}

bool DocumentJoiner::Step() {
  const std::string_view text(held_);
  switch (place_) {
    case Place::kBetweenObjects: {
      for (std::size_t at = text.find("obj"); at != std::string_view::npos; at = text.find("obj", at + 1)) {
        if (at + 3 == text.size()) break;
        if (!IsWhite(text[at + 3]) && !IsDelimiter(text[at + 3])) continue;
        const std::size_t start = HeaderStart(text, at);
        if (start == std::string_view::npos) continue;
        // A joined document's objects stand one after the other; the
        // parts' headers, tables and trailers are left out.
        Pass(start, joined_);
        place_ = Place::kInObject;
        scanned_ = 0;
        return true;
      }
      if (text.size() > kHeaderTail) Pass(text.size() - kHeaderTail, joined_);
      return false;
    }
    case Place::kInObject: return TakeObject();
    case Place::kInStream: {
      const std::size_t end = FindKeyword(text, "endstream", 0);
      if (end == std::string_view::npos) {
        if (text.size() > 9) Pass(text.size() - 9, false);
        return false;
      }
      Pass(end + 9, false);
      place_ = Place::kAfterStream;
      return true;
    }
    case Place::kAfterStream: {
      const std::size_t end = FindKeyword(text, "endobj", 0);
      if (end == std::string_view::npos) return false;
      Pass(end + 6, false);
      if (joined_) Emit("\n", 1);
      place_ = Place::kBetweenObjects;
      return true;
    }
  }
  return false;
}

bool DocumentJoiner::Write(const unsigned char* data, std::size_t size) {
  held_.append(reinterpret_cast<const char*>(data), size);
  while (!failed_ && Step()) {
  }
  return !failed_;
}

void DocumentJoiner::AnotherPartFollows() { joined_ = true; }

void DocumentJoiner::PartBegins() {
  // What is left of the part is its trailer.
  Pass(held_.size(), true);
  place_ = Place::kBetweenObjects;
  moveBy_ = highest_;
  partPageTree_ = 1;
  parts_.push_back({moveBy_ + 1, position_});
}

bool DocumentJoiner::WriteEnd() {
  char line[64];
  const std::uint64_t tree = position_;
  std::string text = "1 0 obj\n<< /Type /Pages\n   /Kids [";
  for (std::size_t n = 0; n < pages_.Size(); ++n) {
    text += ' ';
    text += std::to_string(pages_.Get(n));
    text += " 0 R";
    if (text.size() > 60000) {
      Emit(text.data(), text.size());
      text.clear();
    }
  }
  std::snprintf(line, sizeof line, " ]\n   /Count %zu\n>>\nendobj\n", pages_.Size());
  text += line;
  Emit(text.data(), text.size());

  const std::uint64_t table = position_;
  std::snprintf(line, sizeof line, "xref\n0 %u\n0000000000 65535 f \n", highest_ + 1);
  text = line;
  for (std::uint32_t n = 1; n <= highest_; ++n) {
    std::uint64_t offset = tree;
    bool used = true;
    if (n != kPageTree) {
      const std::uint32_t relative = offsets_.Get(n);
      used = relative != kNoObject;
      const auto part = std::upper_bound(parts_.begin(), parts_.end(), n,
                                         [](std::uint32_t number, const Part& p) { return number < p.first; });
      offset = std::prev(part)->start + relative;
    }
    if (used) {
      std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    } else {
      std::snprintf(line, sizeof line, "0000000000 00000 f \n");
    }
    text += line;
    if (text.size() > 60000) {
      Emit(text.data(), text.size());
      text.clear();
    }
  }
  std::snprintf(line, sizeof line, "trailer\n<< /Size %u\n   /Root %u 0 R\n", highest_ + 1, catalog_);
  text += line;
  if (info_ != 0) {
    std::snprintf(line, sizeof line, "   /Info %u 0 R\n", info_);
    text += line;
  }
  std::snprintf(line, sizeof line, ">>\nstartxref\n%llu\n%%%%EOF\n", static_cast<unsigned long long>(table));
  text += line;
  return Emit(text.data(), text.size());
}

bool DocumentJoiner::Finish() {
  // Whatever is held is the last part's end: as it stands, or, joined, the
  // trailer the joined document's end takes the place of.
  Pass(held_.size(), joined_ && place_ == Place::kBetweenObjects);
  place_ = Place::kBetweenObjects;
  if (!joined_ || failed_) return !failed_;
  return WriteEnd();
}

}  // namespace korvan
