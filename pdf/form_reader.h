#pragma once
// The bytes a print run sends, read back into whole labels for the label
// layout: every 6 lines one label, as on the form, each line the characters
// of the label's line. The printer channel breaks a line after its 80th
// printable byte with a CR LF of its own; that break is undone here (the
// CR LF that follows the 80th byte since the last CR is not a line end), so
// a line of 81 to 255 characters is one line again and its label keeps its
// place.
//
// The other bytes act as on the form (continuous_form.h): CR back to column 0
// (a later glyph takes the place of an earlier one), LF a line down, a tab
// to the next column that is a multiple of 8, a backspace one column back,
// a form feed to the next label; every other byte below 32 does nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/stock.h"

namespace korvan {

// One label as read: each line's characters (code page 437), a blank where
// a column was passed over. A line holds at most kMostCharacters; those a
// line was given beyond them are counted in `beyond`.
struct LabelText {
  static constexpr std::size_t kMostCharacters = 1024;
  std::array<std::string, kLinesPerLabel> lines;
  std::array<std::int64_t, kLinesPerLabel> beyond{};
};

class LabelTaker {
 public:
  virtual ~LabelTaker() = default;
  // Label `label` (from 0 in the run) is whole. Labels come in order, each
  // once, also one that no glyph reached. False stops the reading: the taker
  // has failed.
  virtual bool TakeLabel(std::int64_t label, const LabelText& text) = 0;
};

class FormReader {
 public:
  explicit FormReader(LabelTaker& taker) : taker_(taker) {}

  // Takes the next bytes. Gives the number taken: all of them, unless the
  // taker failed, when the byte at which it failed and those after it are
  // not taken.
  std::size_t Feed(const char* data, std::size_t size);
  // Hands over the label still being read, if a byte reached it: the run
  // ends. False when the taker failed.
  bool Flush();

  // Labels used so far: those a byte has reached.
  std::int64_t LabelsUsed() const { return label_ + (used_ ? 1 : 0); }

 private:
  bool Take(unsigned char byte);
  bool EndLabel();
  void Print(unsigned char byte);

  // Where the channel's own break after 80 printable bytes stands.
  enum class Break { kNone, kCarriageReturn, kLineFeed };

  LabelTaker& taker_;
  LabelText text_;
  std::int64_t label_ = 0;  // the label being read
  bool used_ = false;       // a byte has reached label_
  int line_ = 0;            // 0 to 5
  std::size_t column_ = 0;
  int printerColumn_ = 0;   // as the channel counts it
  Break break_ = Break::kNone;
};

}  // namespace korvan
