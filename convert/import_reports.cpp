#include "convert/import_reports.h"

#include "console/message_writer.h"

namespace korvan {
namespace {

constexpr std::size_t kQuotedAtMost = 40;

// How the reports of a kind past the hundredth are told: "and 12 more <this>".
constexpr std::array<std::string_view, static_cast<std::size_t>(ReportKind::kCount)> kMore = {
    "cells with characters changed or left out",
    "empty rows, no label made",
    "lines cut to 255 characters",
    "lines longer than the label's 35 characters",
    "rows with columns left out",
    "places of --lines that no row has",
    "contacts left out",
    "contacts whose lines were joined to fit a label's five",
    "lines of the file that are no property of a vCard, left out",
    "vCards inside others, read as contacts of their own",
    "contacts without a name",
    "records whose number of copies is not one to print, left out",
    "households given one label",
    "labels the same as one before, left out",
};

}  // namespace

void ImportReports::Add(ReportKind kind, std::string text) {
  std::size_t& count = counts_[static_cast<std::size_t>(kind)];
  ++count;
  if (!Asked(kind)) ++total_;
  if (count <= kToldOfAKind) held_.push_back(std::move(text));
}

void ImportReports::Note(std::string text) { notes_.push_back(std::move(text)); }

void ImportReports::Write(MessageWriter& writer) const {
  for (const std::string& note : notes_) writer.Line(note);
  for (const std::string& report : held_) writer.Line(report);
  for (std::size_t kind = 0; kind < counts_.size(); ++kind)
    if (counts_[kind] > kToldOfAKind)
      writer.Line("and " + std::to_string(counts_[kind] - kToldOfAKind) + " more " + std::string(kMore[kind]) +
                  " (the first " + std::to_string(kToldOfAKind) + " are told above)");
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string QuotedPart(std::string_view utf8, std::size_t charactersAfter) {
  std::size_t characters = 0;
  std::size_t end = 0;
  for (; end < utf8.size(); ++end) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && characters++ == kQuotedAtMost) break;
  }
  const std::size_t all = CharacterCount(utf8) + charactersAfter;
  std::string quoted = "\"";
  quoted.append(utf8.substr(0, end));
  if (all > kQuotedAtMost) quoted += "\xE2\x80\xA6";  // …
  quoted += '"';
  if (all > kQuotedAtMost) quoted += " (" + std::to_string(all) + " characters)";
  return quoted;
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace korvan
