#pragma once
// What an import tells on standard error: how it read the file, then every
// change, every row or contact left out, every line that does not fit, in
// the order met. Held to the end (the list is in place before a word is
// written, so that a reader of these lines that has gone cannot cut the
// import short), and bounded: after the first hundred reports of a kind the
// rest are counted, not held, and told in one line at the end.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

class MessageWriter;

enum class ReportKind : std::size_t {
  kChange,          // a character changed or left out
  kEmptyRow,        // a row that makes no label
  kCut,             // a line cut to 255 characters
  kLong,            // a line longer than the label's 35 characters
  kLeftOutColumns,  // cells of columns that make no line
  kMissingColumn,   // a place of --lines that no row has
  kLeftOutContact,  // a contact left out, such as one without an address
  kLinesJoined,     // a contact of more lines than a label's five
  kNotRead,         // a line of a vCard that is no property, or outside any vCard
  kNestedCard,      // a vCard inside another, read as a contact of its own
  kNoName,          // a contact without a name, its label without a name line
  kBadCopies,       // a record whose number of copies is no number to print, left out
  kMerged,          // contacts at one address given one label (--households): asked for
  kRepeated,        // a label the same as one before, left out (--unique): asked for
  kCount
};

// The kinds the user asked for: told, and no change of what the file holds.
constexpr bool Asked(ReportKind kind) { return kind == ReportKind::kMerged || kind == ReportKind::kRepeated; }

class ImportReports {
 public:
  static constexpr std::size_t kToldOfAKind = 100;

  // A report, told on a line of its own; past the hundredth of its kind it
  // is counted only.
  void Add(ReportKind kind, std::string text);
  // A line that tells how the file was read: not a change, so it does not
  // make the status 1.
  void Note(std::string text);

  // No report was added (notes, and what was asked for, aside).
  bool Empty() const { return total_ == 0; }
  std::size_t Count(ReportKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }

  // The notes, the reports held, then one line for each kind with more
  // reports than were held.
  void Write(MessageWriter& writer) const;

 private:
  std::vector<std::string> notes_;
  std::vector<std::string> held_;
  std::array<std::size_t, static_cast<std::size_t>(ReportKind::kCount)> counts_{};
  std::size_t total_ = 0;
};

// Outside text in a message: in double quotes, at most 40 characters of it,
// and how many it has in all when it has more.
std::string QuotedPart(std::string_view utf8, std::size_t charactersAfter = 0);

// Characters of UTF-8 text (bytes that begin one).
std::size_t CharacterCount(std::string_view utf8);

// "1 label", "2 labels".
std::string Counted(std::size_t count, std::string_view one, std::string_view many);

}  // namespace korvan
