#pragma once
// The pieces of a directory listing as they stand on the screen: the
// directory line, entries of 18 columns four to a row, and the free space.
// Pure: the names come from whoever read the directory.

#include <cstdint>
#include <vector>

#include "console/text.h"
#include "console/text_screen.h"

namespace korvan {

inline constexpr int kListingEntryWidth = 18;

struct ListedEntry {
  Text name;  // an 8.3 name as it is shown: base, optionally a dot and the extension
  bool isDirectory = false;
};

// "C:\" and the directory's names joined by backslashes, written with PutChar,
// then the line ended.
void WriteDirectoryLine(TextScreen& screen, const std::vector<Text>& currentDirectory);

// The 18 columns of an entry: the base padded to 8, the dot and extension
// padded to 4, "<DIR> " or six blanks.
Text EntryColumns(const ListedEntry& entry);

// The entries in order, four to a row, and the line end after the last.
// Raises 53 when there is none, having written nothing.
void WriteEntryRows(TextScreen& screen, const std::vector<ListedEntry>& entries);

// " <digits> Bytes free" and the line end; the figure in full.
void WriteFreeSpace(TextScreen& screen, std::uint64_t bytes);

}  // namespace korvan
