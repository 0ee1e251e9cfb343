#pragma once
// The continuous form of labels as a text printer prints on it: the bytes
// the printer gets, in chunks of any size, become text placed on labels.
// One label is one inch of the form, 6 lines at 6 lines to the inch.
//
// The bytes act as on such a printer: CR takes the print position back to
// column 0, LF moves it down a line (and not back), a tab moves it to the
// next column that is a multiple of 8, a backspace one column back unless it
// is at column 0, a form feed to the top of the next label; bytes 32 to 255
// print a glyph and move one column on. Every other byte does nothing. A
// glyph beyond the label's last column is cut off: it is not printed but the
// position still moves, as a print head goes on past the label's edge.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvan {

// Where the form's labels go.
class FormCanvas {
 public:
  virtual ~FormCanvas() = default;
  // A byte has reached label `label` (from 0 in the run): the label is used.
  // Labels are started in order, each once, and text goes to the one
  // started last. False stops the form: the canvas has failed.
  virtual bool StartLabel(std::int64_t label) = 0;
  // Printable bytes (32 to 255) on line `line` (0 to 5) of the current label,
  // from column `column`; every one of them lies within the label's columns.
  virtual bool PrintText(int line, int column, std::string_view bytes) = 0;
};

class ContinuousForm {
 public:
  // `columns`: the whole characters across a label; the rest of a line is cut.
  ContinuousForm(int columns, FormCanvas& canvas);

  // Takes the next bytes. Gives the number taken: all of them, unless the
  // canvas failed, when the byte at which it failed and those after it are
  // not taken.
  std::size_t Feed(const char* data, std::size_t size);
  // Hands the text still gathered to the canvas: the run ends. False when
  // the canvas failed.
  bool Flush();

  // Labels used so far: those a byte has reached.
  std::int64_t LabelsUsed() const { return label_ + (used_ ? 1 : 0); }

 private:
  bool Take(unsigned char byte);
  void NextLabel();

  const int columns_;
  FormCanvas& canvas_;
  std::int64_t label_ = 0;   // the label the print position is on
  bool used_ = false;        // a byte has reached label_
  int line_ = 0;             // 0 to 5
  std::int64_t column_ = 0;  // may run past the edge; never negative
  // Glyphs gathered for one call of PrintText: consecutive columns of one line.
  std::string pending_;
  int pendingLine_ = 0;
  std::int64_t pendingColumn_ = 0;
};

}  // namespace korvan
