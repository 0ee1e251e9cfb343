#pragma once
// The five lines of a label put together from pieces of outside text (the
// cells of a row, the parts of a contact's name and address): each piece in
// code page 437 (or, for a printer of Unicode text, as printable UTF-8)
// with every change reported where the piece came from, each line cut at
// 255 characters and, in code page 437, told when it is longer than the
// label's 35, and the empty lines that come from empty pieces moved to the
// end where the label is made of chosen fields.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/label_record.h"

namespace korvan {

class Cp437Conversion;
class ImportReports;

// Where a piece of text was read: a row and column of a CSV file, or a line
// of a vCard file (column 0).
struct Source {
  std::size_t row = 0;  // or line
  std::size_t column = 0;
};

struct Piece {
  std::string text;  // UTF-8
  Source source;
  std::size_t charactersLeftOut = 0;  // past what the reader held
  // Written before the piece when a piece before it on the line has text.
  std::string_view joint = " ";
};

struct PlannedLine {
  std::vector<Piece> pieces;
  // An empty place the user wrote (--lines 1,,3): the empty line stays
  // where it is.
  bool fixed = false;
};

// "row 3, column 2", "row 3, columns 3+4+5", "line 12", "lines 12+14".
std::string SourceText(const std::vector<Piece>& pieces);
std::string SourceText(const Source& source);

class LabelLines {
 public:
  static constexpr std::size_t kLongestLine = 255;
  static constexpr std::size_t kLabelWidth = 35;

  // With `unicode` the lines are UTF-8 as MakePrintable makes them (a
  // UnicodeLabel), the label's width not told: the printer tells its cuts.
  LabelLines(Cp437Conversion& conversion, ImportReports& reports, bool unicode = false)
      : conversion_(conversion), reports_(reports), unicode_(unicode) {}

  // The label of up to five planned lines: code page 437 (a LabelRecord),
  // or UTF-8 (a UnicodeLabel, of the same five strings). With `closeUp`, a
  // line left empty by its pieces (not a fixed one) moves to the end of the
  // label.
  LabelRecord Make(const std::vector<PlannedLine>& lines, bool closeUp);

  // One piece in the lines' form, its changes reported; for a text that
  // makes no line of its own.
  Text Convert(const Piece& piece);
  // The same, with nothing reported.
  Text ConvertQuietly(const std::string& utf8);

  // A line of the label made, cut at 255 characters and told (`where`
  // names it), or told when longer than the label's 35.
  void Fit(Text& text, const std::string& where, std::size_t leftOut);

  bool unicode() const { return unicode_; }

 private:
  Cp437Conversion& conversion_;
  ImportReports& reports_;
  bool unicode_;
};

}  // namespace korvan
