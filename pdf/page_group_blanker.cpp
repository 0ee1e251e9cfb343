#include "pdf/page_group_blanker.h"

#include <string_view>

#include "pdf/pdf_syntax.h"

namespace korvan {
namespace {

using namespace pdf_syntax;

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
        scanned_ = 0;
        return true;
      }
      // The last bytes may begin a header that the next write ends.
      if (text.size() > 8) Send(text.size() - 8);
      return false;
    }
    case Place::kInObject: {
      // No object is whole before its value's end keyword comes: read it
      // only then, not again at each of the writes that bring it.
      const std::size_t from = scanned_ > 8 ? scanned_ - 8 : 0;
      scanned_ = text.size();
      if (FindKeyword(text, "endobj", from) == std::string_view::npos &&
          FindKeyword(text, "stream", from) == std::string_view::npos && text.size() <= kLongestHeldObject) {
        return false;
      }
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
