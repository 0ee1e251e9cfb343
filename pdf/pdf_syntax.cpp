#include "pdf/pdf_syntax.h"

namespace korvan::pdf_syntax {

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

std::size_t FindKeyword(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (at == 0 || IsWhite(text[at - 1]) || IsDelimiter(text[at - 1])) return at;
  }
  return std::string_view::npos;
}

}  // namespace korvan::pdf_syntax
