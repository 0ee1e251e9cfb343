#include "commands/print_progress.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace korvan {
namespace {

// A picture at most this often, so that the line costs the print nothing.
constexpr std::int64_t kIntervalMs = 100;
constexpr std::int64_t kBarWidth = 20;

// 300000 as "300,000".
std::string Grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

}  // namespace

PrintProgress::PrintProgress(std::ostream& out, bool shown, std::function<std::int64_t()> nowMs, std::int64_t of)
    : out_(out), shown_(shown), nowMs_(std::move(nowMs)), of_(of) {
  if (shown_) start_ = lastShown_ = nowMs_();
}

std::string PrintProgress::Line(std::int64_t done, std::int64_t of, std::int64_t ms) {
  // A count below 0 would make a bar of negative length (a size_t of
  // nearly 2^64): nothing was done.
  done = std::max<std::int64_t>(done, 0);
  std::string line = "korvan: print: " + Grouped(done);
  if (of > 0) {
    line += " of " + Grouped(of) + (of == 1 ? " label [" : " labels [");
    // Invariant: 0 <= filled <= kBarWidth.
    const std::int64_t filled = done >= of ? kBarWidth : done * kBarWidth / of;
    line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "]";
  } else {
    line += done == 1 ? " label" : " labels";
  }
  if (ms > 0) line += ", " + Grouped(done * 1000 / ms) + " a second";
  return line;
}

void PrintProgress::Update(std::int64_t done) {
  if (!shown_ || finished_) return;
  // The clock is read every few labels only.
  if (++updates_ % 16 != 0) return;
  const std::int64_t now = nowMs_();
  if (now - lastShown_ < kIntervalMs) return;
  lastShown_ = now;
  Show(done);
}

void PrintProgress::Finish(std::int64_t done) {
  if (!shown_ || finished_) return;
  Show(done);
  out_ << '\n' << std::flush;
  finished_ = true;
}

void PrintProgress::Show(std::int64_t done) {
  // Korvan's own words and numbers only: no outside text reaches the
  // terminal here, and the carriage return takes the line back to its start.
  std::string line = Line(done, of_, nowMs_() - start_);
  const std::size_t width = line.size();
  if (width < width_) line.append(width_ - width, ' ');
  width_ = width;
  out_ << '\r' << line << std::flush;
}

}  // namespace korvan
