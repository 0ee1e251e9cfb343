#include "console/directory_layout.h"

#include <string>

#include "console/run_time_error.h"

namespace korvan {
namespace {

constexpr std::size_t kBaseColumns = 8;
constexpr std::size_t kExtensionColumns = 4;  // the dot and three characters

void PutText(TextScreen& screen, const Text& text) {
  for (char c : text) screen.PutChar(static_cast<std::uint8_t>(c));
}

}  // namespace

void WriteDirectoryLine(TextScreen& screen, const std::vector<Text>& currentDirectory) {
  Text line = "C:\\";
  for (std::size_t i = 0; i < currentDirectory.size(); ++i) {
    if (i > 0) line += '\\';
    line += currentDirectory[i];
  }
  PutText(screen, line);
  screen.EndLine();
}

Text EntryColumns(const ListedEntry& entry) {
  const std::size_t dot = entry.name.find('.');
  Text base = entry.name.substr(0, dot);
  Text extension = dot == Text::npos ? Text() : entry.name.substr(dot);
  base.resize(kBaseColumns, ' ');
  extension.resize(kExtensionColumns, ' ');
  base += extension;
  base += entry.isDirectory ? "<DIR> " : "      ";
  return base;
}

void WriteEntryRows(TextScreen& screen, const std::vector<ListedEntry>& entries) {
  if (entries.empty()) Raise(kFileNotFound);
  for (const ListedEntry& entry : entries) {
    PutText(screen, EntryColumns(entry));
    // Another entry follows on this row only when all of it fits before
    // column 80: entries start in columns 1, 19, 37 and 55.
    if ((screen.Column() - 1) + kListingEntryWidth >= kColumns) screen.EndLine();
  }
  screen.EndLine();
}

void WriteFreeSpace(TextScreen& screen, std::uint64_t bytes) {
  // A number item: the sign place of a figure never negative, the digits,
  // one trailing blank.
  Text item = " ";
  item += std::to_string(bytes);
  item += ' ';
  screen.WriteText(item);
  PutText(screen, "Bytes free");
  screen.EndLine();
}

}  // namespace korvan
