#pragma once
// PDF's syntax, as far as Korvan's filters of the document Cairo writes need
// it: tokens (dictionaries, arrays, names, strings and the rest), a value
// skipped whole, a reference told. Each reads a text that may end before
// the token or value does, and says so rather than guessing.

#include <cstddef>
#include <string_view>

namespace korvan::pdf_syntax {

inline constexpr std::size_t kUnfinished = std::string_view::npos;

bool IsWhite(char c);
bool IsDelimiter(char c);
bool IsDigit(char c);

enum class Token { kDictionaryOpen, kDictionaryClose, kArrayOpen, kArrayClose, kName, kOther, kIncomplete };
struct Lexeme {
  Token token = Token::kIncomplete;
  std::size_t start = 0, end = 0;
};

// The token at or after `at`, past blanks and comments; kIncomplete when
// the text ends before the token surely has.
Lexeme NextToken(std::string_view text, std::size_t at);
std::string_view TextOf(std::string_view text, const Lexeme& lexeme);
bool IsWholeNumber(std::string_view token);
// Past the value that begins at or after `at`: a dictionary or an array
// with all it holds, a reference (object number, generation, R), or one
// token; kUnfinished when the text ends first.
std::size_t PastValue(std::string_view text, std::size_t at);
// Where the keyword `word` begins at or after `from` as a token of its own
// (blank or a delimiter before it); npos when it is not there.
std::size_t FindKeyword(std::string_view text, std::string_view word, std::size_t from);

}  // namespace korvan::pdf_syntax
