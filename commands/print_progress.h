#pragma once
// The progress of a print without the screen, on standard error when it is
// a terminal: the labels done of all, their rate, and a bar, one line
// written over itself a few times a second, ended by a line end.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace korvan {

class PrintProgress {
 public:
  // Writes on `out` when `shown`, with `nowMs` the time in milliseconds.
  // `of` is the number of labels in all; 0 when it is not known (no bar).
  PrintProgress(std::ostream& out, bool shown, std::function<std::int64_t()> nowMs, std::int64_t of);

  // `done` labels have gone to the printer.
  void Update(std::int64_t done);
  // The last count, and the line's end; nothing more after it.
  void Finish(std::int64_t done);

  // The line for `done` labels of `of` after `ms` milliseconds, without the
  // carriage return that begins it on the terminal.
  static std::string Line(std::int64_t done, std::int64_t of, std::int64_t ms);

 private:
  void Show(std::int64_t done);

  std::ostream& out_;
  bool shown_;
  std::function<std::int64_t()> nowMs_;
  std::int64_t of_;
  std::int64_t start_ = 0;
  std::int64_t lastShown_ = 0;
  std::int64_t updates_ = 0;
  std::size_t width_ = 0;  // of the line shown last, so that a shorter one covers it
  bool finished_ = false;
};

}  // namespace korvan
