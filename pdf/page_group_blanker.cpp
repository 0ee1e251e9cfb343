#include "pdf/page_group_blanker.h"

#include <string_view>

namespace korvan {
namespace {

constexpr std::size_t kUnfinished = std::string_view::npos;

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// PDF's tokens, as far as a dictionary's structure needs them.
enum class Token { kDictionaryOpen, kDictionaryClose, kArrayOpen, kArrayClose, kName, kOther, kIncomplete };
struct Lexeme {
  Token token = Token::kIncomplete;
  std::size_t start = 0, end = 0;
};

// The token at or after `at`, past blanks and comments; kIncomplete when
// the text ends before the token surely has.
Lexeme NextToken(std::string_view text, std::size_t at) {
  const std::size_t size = text.size();
  while (at < size) {
    if (IsWhite(text[at])) {
      ++at;
    } else if (text[at] == '%') {
      while (at < size && text[at] != '\n' && text[at] != '\r') ++at;
      if (at == size) return {};
    } else {
      break;
    }
  }
  if (at == size) return {};
  const char c = text[at];
  if (c == '<' || c == '>') {
    if (at + 1 == size) return {};
    if (text[at + 1] == c) return {c == '<' ? Token::kDictionaryOpen : Token::kDictionaryClose, at, at + 2};
    if (c == '>') return {Token::kOther, at, at + 1};
    const std::size_t close = text.find('>', at);
    return close == std::string_view::npos ? Lexeme{} : Lexeme{Token::kOther, at, close + 1};
  }
  if (c == '[') return {Token::kArrayOpen, at, at + 1};
  if (c == ']') return {Token::kArrayClose, at, at + 1};
  if (c == '{' || c == '}' || c == ')') return {Token::kOther, at, at + 1};
  if (c == '(') {
    int depth = 0;
    for (std::size_t n = at; n < size; ++n) {
      if (text[n] == '\\') {
        ++n;
      } else if (text[n] == '(') {
        ++depth;
      } else if (text[n] == ')' && --depth == 0) {
        return {Token::kOther, at, n + 1};
      }
    }
    return {};
  }
  std::size_t end = at + 1;
  while (end < size && !IsWhite(text[end]) && !IsDelimiter(text[end])) ++end;
  if (end == size) return {};
  return {c == '/' ? Token::kName : Token::kOther, at, end};
}

std::string_view TextOf(std::string_view text, const Lexeme& lexeme) {
  return text.substr(lexeme.start, lexeme.end - lexeme.start);
}

bool IsWholeNumber(std::string_view token) {
  if (token.empty()) return false;
  for (const char c : token) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Past the value that begins at or after `at`: a dictionary or an array
// with all it holds, a reference (object number, generation, R), or one
// token; kUnfinished when the text ends first.
std::size_t PastValue(std::string_view text, std::size_t at) {
  const Lexeme first = NextToken(text, at);
  if (first.token == Token::kIncomplete) return kUnfinished;
  if (first.token == Token::kDictionaryOpen || first.token == Token::kArrayOpen) {
    const Token open = first.token;
    const Token close = open == Token::kDictionaryOpen ? Token::kDictionaryClose : Token::kArrayClose;
    int depth = 1;
    for (Lexeme next = NextToken(text, first.end);; next = NextToken(text, next.end)) {
      if (next.token == Token::kIncomplete) return kUnfinished;
      if (next.token == open) ++depth;
      if (next.token == close && --depth == 0) return next.end;
    }
  }
  if (first.token == Token::kOther && IsWholeNumber(TextOf(text, first))) {
    const Lexeme generation = NextToken(text, first.end);
    if (generation.token == Token::kIncomplete) return kUnfinished;
    if (generation.token == Token::kOther && IsWholeNumber(TextOf(text, generation))) {
      const Lexeme r = NextToken(text, generation.end);
      if (r.token == Token::kIncomplete) return kUnfinished;
      if (r.token == Token::kOther && TextOf(text, r) == "R") return r.end;
    }
  }
  return first.end;
}

// A dictionary read from its "<<": where it ends, whether it is a page's,
// and where its own /Group entry stands (key to the end of its value).
struct Dictionary {
  std::size_t end = kUnfinished;
  bool page = false;
  std::size_t groupStart = 0, groupEnd = 0;
};

Dictionary ReadDictionary(std::string_view text, std::size_t open) {
  Dictionary dictionary;
  for (Lexeme key = NextToken(text, open);;) {
    key = NextToken(text, key.end);
    if (key.token == Token::kIncomplete) return {};
    if (key.token == Token::kDictionaryClose) {
      dictionary.end = key.end;
      return dictionary;
    }
    const std::size_t end = PastValue(text, key.end);
    if (end == kUnfinished) return {};
    if (key.token == Token::kName && TextOf(text, key) == "/Type") {
      const Lexeme value = NextToken(text, key.end);
      dictionary.page = value.token == Token::kName && TextOf(text, value) == "/Page";
    } else if (key.token == Token::kName && TextOf(text, key) == "/Group") {
      dictionary.groupStart = key.start;
      dictionary.groupEnd = end;
    }
    key.end = end;
  }
}

// Where the keyword `word` begins at or after `from` as a token of its own
// (blank or a delimiter before it); npos when it is not there.
std::size_t FindKeyword(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (at == 0 || IsWhite(text[at - 1]) || IsDelimiter(text[at - 1])) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool PageGroupBlanker::Send(std::size_t size) {
  if (size == 0) return true;
  if (!failed_ && !out_(reinterpret_cast<const unsigned char*>(held_.data()), size)) failed_ = true;
  held_.erase(0, size);
  return !failed_;
}

bool PageGroupBlanker::Step() {
  const std::string_view text(held_);
  switch (place_) {
    case Place::kBetweenObjects: {
      // "N G obj": the object number's last digit, a blank, the keyword.
      for (std::size_t at = text.find("obj"); at != std::string_view::npos; at = text.find("obj", at + 1)) {
        if (at < 2 || !IsWhite(text[at - 1]) || !IsDigit(text[at - 2])) continue;
        if (at + 3 == text.size()) break;
        if (!IsWhite(text[at + 3]) && !IsDelimiter(text[at + 3])) continue;
        Send(at + 3);
        place_ = Place::kInObject;
        return true;
      }
      // The last bytes may begin a header that the next write ends.
      if (text.size() > 8) Send(text.size() - 8);
      return false;
    }
    case Place::kInObject: {
      const Lexeme first = NextToken(text, 0);
      if (first.token == Token::kIncomplete) {
        if (text.size() <= kLongestHeldObject) return false;
      } else if (first.token == Token::kDictionaryOpen) {
        const Dictionary dictionary = ReadDictionary(text, first.start);
        if (dictionary.end == kUnfinished) {
          if (text.size() <= kLongestHeldObject) return false;
          Send(text.size());
          place_ = Place::kBetweenObjects;
          return true;
        }
        if (dictionary.page && dictionary.groupEnd > dictionary.groupStart) {
          // Blanks in its place, line ends and all, so that every offset stays.
          held_.replace(dictionary.groupStart, dictionary.groupEnd - dictionary.groupStart,
                        dictionary.groupEnd - dictionary.groupStart, ' ');
        }
        // A stream's dictionary is followed by its data.
        const Lexeme after = NextToken(text, dictionary.end);
        if (after.token == Token::kIncomplete && text.size() - dictionary.end < 16) return false;
        if (after.token == Token::kOther && TextOf(text, after) == "stream") {
          Send(after.end);
          place_ = Place::kInStream;
          return true;
        }
        Send(dictionary.end);
      }
      place_ = Place::kBetweenObjects;
      return true;
    }
    case Place::kInStream: {
      const std::size_t end = FindKeyword(text, "endstream", 0);
      if (end != std::string_view::npos) {
        Send(end + 9);
        place_ = Place::kBetweenObjects;
        return true;
      }
      if (text.size() > 9) Send(text.size() - 9);
      return false;
    }
  }
  return false;
}

bool PageGroupBlanker::Write(const unsigned char* data, std::size_t size) {
  held_.append(reinterpret_cast<const char*>(data), size);
  while (!failed_ && Step()) {
  }
  return !failed_;
}

bool PageGroupBlanker::Finish() {
  Send(held_.size());
  return !failed_;
}

}  // namespace korvan
