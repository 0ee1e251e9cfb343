#pragma once
// The common line of a label file, found in bulk in the file slot's read
// window: a quote, a text of bytes none of which is below 32 or a quote, a
// quote, CR LF. The reading rule takes such a line as one field whose value
// is the text, wherever a field begins with its quote, so a run of them can
// be taken without the rule's steps: the window is marked once, and then
// each line costs a few steps whatever its length, with no branch on it but
// for a line longer than a word of marks (the lengths of a list's lines
// follow no pattern that a processor's branch predictor could learn).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvan {

// Bytes that follow every window given to MarkLines or PlainLineScan and may
// be read, whatever they hold: marks are made 64 bytes at a time, and a
// text is copied in whole pieces that may run past its end.
inline constexpr std::size_t kWindowSpare = 128;

// Words of marks for a window of `size` bytes: one bit a byte, 64 to a
// word, and one word more after them.
constexpr std::size_t MarkWords(std::size_t size) { return (size + 63) / 64 + 1; }

// Marks bytes[0, size), each into MarkWords(size) words, bit i of word w
// for byte 64 w + i:
// - lineEnds: the byte is a LF; none past the end;
// - odd: the byte is below 32 or a quote, and is neither a LF nor one of
//   the two bytes before a LF or the byte after one. In a run of common
//   lines the bytes below 32 and the quotes are the quotes, CR and LF around
//   the texts, which those places are; so an odd byte stands inside a line
//   that is not common. Every bit past the end is set, so a search for the
//   next odd byte ends in the marks.
// Precondition: kWindowSpare readable bytes follow bytes[size - 1].
void MarkLines(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd);

// The ways of marking: a byte at a time, the plain statement that the
// others are held to; 16 and 32 bytes at a time by the x86 vector
// instructions. MarkLines takes the fastest the processor has.
enum class Marking { kBytewise, kSse2, kAvx2 };
bool MarkingAvailable(Marking marking);
// MarkLines by the given way. Precondition: it is available.
void MarkLinesBy(Marking marking, const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd);

// The first odd byte at or after `from` (within the marks: `size` or more
// when there is none in the window).
std::size_t FirstOddByte(const std::uint64_t* odd, std::size_t from);

// Common lines in order from a field's start in a marked window.
class PlainLineScan {
 public:
  // Gives no line.
  PlainLineScan() = default;
  // Over bytes[from, size) of a window whose marks are `lineEnds`, taking
  // texts shorter than `textLimit` only. `firstOdd`: the first odd byte
  // after `from` (the byte at `from` is looked at itself). The bytes and
  // marks must outlive the scan.
  PlainLineScan(const char* bytes, std::size_t size, const std::uint64_t* lineEnds, std::size_t firstOdd,
                std::size_t from, std::size_t textLimit)
      : bytes_(bytes),
        words_((size + 63) / 64),
        lineEnds_(lineEnds),
        firstOdd_(firstOdd),
        textLimit_(textLimit),
        start_(from),
        word_(from / 64),
        ends_(from < size ? lineEnds[from / 64] & (~std::uint64_t{0} << (from % 64)) : 0) {}

  // Hands take(text) the texts of the next `count` lines in order, while
  // each is a common line whole in the window with a text shorter than the
  // limit. True when all `count` were: the scan then stands after them.
  // Otherwise false, and the scan has not moved, though `take` may have had
  // the first of them. Each text lies in the window, with kWindowSpare bytes
  // after it.
  template <typename Take>
  bool Next(std::size_t count, Take&& take) {
    // Held here, as whatever `take` writes could be anywhere as far as the
    // compiler knows, this scan included.
    const char* const bytes = bytes_;
    const std::uint64_t* const lineEnds = lineEnds_;
    const std::size_t firstOdd = firstOdd_;
    const std::size_t textLimit = textLimit_;
    std::size_t start = start_;
    std::size_t word = word_;
    std::uint64_t ends = ends_;
    for (; count > 0; --count) {
      while (ends == 0) {
        if (++word >= words_) return false;
        ends = lineEnds[word];
      }
      // The line from `start` ends at the first LF after it. With no odd
      // byte before that LF, the quote, CR and LF looked at here are all
      // that can be below 32 or a quote in the line. A line too short to
      // hold them gives a size that wraps past the limit.
      const std::size_t lineEnd = word * 64 + static_cast<std::size_t>(std::countr_zero(ends));
      const std::size_t size = lineEnd - start - 3;
      if (size >= textLimit || lineEnd >= firstOdd || bytes[start] != '"' ||
          std::memcmp(bytes + lineEnd - 2, "\"\r", 2) != 0)
        return false;
      take(std::string_view(bytes + start + 1, size));
      start = lineEnd + 1;
      // The next LF: the rest of this word's, or else the next word's,
      // taken without a branch on which it is.
      const std::uint64_t rest = ends & (ends - 1);
      const std::uint64_t none = rest == 0;
      ends = rest | (lineEnds[word + 1] & (0 - none));
      word += static_cast<std::size_t>(none);
    }
    start_ = start;
    word_ = word;
    ends_ = ends;
    return true;
  }

  // Where the next field begins: after the last line given.
  std::size_t Position() const { return start_; }

 private:
  const char* bytes_ = nullptr;
  std::size_t words_ = 0;
  const std::uint64_t* lineEnds_ = nullptr;
  std::size_t firstOdd_ = 0;
  std::size_t textLimit_ = 0;
  std::size_t start_ = 0;
  // The LFs after start_ in lineEnds_[word_], the later words untouched.
  std::size_t word_ = 0;
  std::uint64_t ends_ = 0;
};

}  // namespace korvan
