#pragma once
// The places of --lines: which columns make each of the five lines of a
// label. A place is a list of columns joined by + (they share the line, a
// space between them); each column is named by its header (any case, the
// whole name) or by its number (1 is the first) or letters (A is the first).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

struct LinePlace {
  std::vector<std::string> columns;  // as written, with \, \+ and \\ read
  bool Empty() const { return columns.empty(); }
};

// Columns named in --lines at most: each holds its cells while rows are read.
constexpr std::size_t kLineColumnsAtMost = 64;

// "Name,Address 1 - Street,1+B" into its places, at most five; \, and \+
// inside a name stand for a comma and a plus, \\ for a backslash. Throws
// Refusal for more than five places, an empty column between two + or more
// than kLineColumnsAtMost columns.
std::vector<LinePlace> ParseLinePlaces(const std::string& list);

// A column by number (1 is the first, up to 100000) or by its spreadsheet
// letters (A is the first, AA the 27th, up to three letters); 0 when it is
// neither.
std::size_t ColumnNumber(const std::string& text);

// The column letters of a number (1 is A, 27 is AA).
std::string ColumnLetters(std::size_t column);

using LineColumns = std::array<std::vector<std::size_t>, 5>;  // 1-based columns of each line

// The columns of each place: a name among `headerNames` first (when there
// are any), then a number or letters. Throws Refusal naming the first
// column that is neither.
LineColumns ResolveLinePlaces(const std::vector<LinePlace>& places, const std::string& list,
                              const std::vector<std::string>* headerNames);

// One column an option names (--sort, --group-column, --copies-column), as
// a place of --lines is found. Throws Refusal naming the option.
std::size_t ResolveColumn(const std::string& option, const std::string& column, const std::vector<std::string>* headerNames);

// True when every column of the places is a number or letters, so that no
// header is needed to find them.
bool ResolvedWithoutNames(const std::vector<LinePlace>& places);

// Header names compared as the user means them: spaces around them and the
// case of ASCII letters do not count.
std::string HeaderKey(const std::string& name);

}  // namespace korvan
