#include "convert/line_places.h"

#include <charconv>

#include "console/text.h"
#include "convert/refusal.h"

namespace korvan {

std::vector<LinePlace> ParseLinePlaces(const std::string& list) {
  std::vector<LinePlace> places(1);
  std::string column;
  bool columnWritten = false;  // something was written for the column being read
  std::size_t columns = 0;
  auto endColumn = [&](bool atPlus) {
    if (!columnWritten && (atPlus || !places.back().columns.empty()))
      throw Refusal("--lines " + list + ": a + with no column beside it");
    if (columnWritten) {
      places.back().columns.push_back(column);
      if (++columns > kLineColumnsAtMost)
        throw Refusal("--lines " + list + " names more than " + std::to_string(kLineColumnsAtMost) + " columns");
    }
    column.clear();
    columnWritten = false;
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '\\' && i + 1 < list.size() && (list[i + 1] == ',' || list[i + 1] == '+' || list[i + 1] == '\\')) {
      column += list[++i];
      columnWritten = true;
    } else if (c == '+') {
      endColumn(true);
    } else if (c == ',') {
      endColumn(false);
      places.emplace_back();
      if (places.size() > 5) throw Refusal("--lines " + list + " names more than five lines");
    } else {
      column += c;
      columnWritten = true;
    }
  }
  endColumn(false);
  return places;
}

std::size_t ColumnNumber(const std::string& text) {
  if (text.empty()) return 0;
  std::size_t number = 0;
  if (text[0] >= '0' && text[0] <= '9') {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number > 100000) return 0;
    return number;
  }
  if (text.size() > 3) return 0;
  for (char c : text) {
    const char upper = AsciiUpper(c);
    if (upper < 'A' || upper > 'Z') return 0;
    number = number * 26 + static_cast<std::size_t>(upper - 'A' + 1);
  }
  return number;
}

std::string ColumnLetters(std::size_t column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::string HeaderKey(const std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = name.find_last_not_of(" \t");
  std::string key;
  for (std::size_t i = first; i <= last; ++i) key += AsciiUpper(name[i]);
  return key;
}

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool ResolvedWithoutNames(const std::vector<LinePlace>& places) {
  for (const LinePlace& place : places)
    for (const std::string& column : place.columns)
      if (ColumnNumber(Trimmed(column)) == 0) return false;
  return true;
}

namespace {

// A column by the first header name that is it, else by number or letters;
// 0 when neither.
std::size_t FindColumn(const std::string& column, const std::vector<std::string>* headerNames) {
  if (headerNames != nullptr) {
    const std::string key = HeaderKey(column);
    for (std::size_t i = 0; i < headerNames->size(); ++i)
      if (!key.empty() && HeaderKey((*headerNames)[i]) == key) return i + 1;
  }
  return ColumnNumber(Trimmed(column));
}

std::string NotAColumn(const std::string& column, const std::vector<std::string>* headerNames) {
  return Quoted(column) + (headerNames != nullptr ? " is no column's name in the first row, nor a column number or letter"
                                                  : " is not a column number or letter (a column's name needs --header)");
}

}  // namespace

LineColumns ResolveLinePlaces(const std::vector<LinePlace>& places, const std::string& list,
                              const std::vector<std::string>* headerNames) {
  LineColumns lines;
  for (std::size_t line = 0; line < places.size(); ++line) {
    for (const std::string& column : places[line].columns) {
      const std::size_t number = FindColumn(column, headerNames);
      if (number == 0) throw Refusal("--lines " + list + ": " + NotAColumn(column, headerNames));
      lines[line].push_back(number);
    }
  }
  return lines;
}

std::size_t ResolveColumn(const std::string& option, const std::string& column, const std::vector<std::string>* headerNames) {
  const std::size_t number = FindColumn(column, headerNames);
  if (number == 0) throw Refusal(option + " " + NotAColumn(column, headerNames));
  return number;
}

}  // namespace korvan
