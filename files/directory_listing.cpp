#include "files/directory_listing.h"

#include "console/directory_layout.h"
#include "console/run_time_error.h"
#include "console/text.h"
#include "files/file_channel.h"
#include "files/file_name.h"

namespace korvan {
namespace {

void RaiseIfFailed(FileFailure failure, FileOperation operation) {
  if (failure != FileFailure::kNone) Raise(FileErrorNumber(failure, operation));
}

}  // namespace

void DirectoryListing(Console& console, const Text& pattern) {
  FileSystem& files = console.host.files;
  TextScreen& screen = console.screen;
  const DosPath current = files.CurrentDirectory();
  // A refused pattern raises before anything is written.
  const FormedPattern formed = FormPattern(pattern, current);
  // The line shows the directory that names are read from and written to,
  // whatever directory the pattern names.
  WriteDirectoryLine(screen, current);

  std::vector<DirectoryEntry> found;
  RaiseIfFailed(files.List(formed.directory, found), FileOperation::kList);
  std::vector<ListedEntry> listed;
  for (const DirectoryEntry& entry : found) {
    // Hidden names (a leading dot) and entries that are neither files nor
    // directories are left out, as are names the 8.3 form cannot hold.
    if (!entry.isDirectory && !entry.isRegularFile) continue;
    if (!FitsEightDotThree(entry.name) || !MatchesWildcard(formed.name, entry.name)) continue;
    listed.push_back(ListedEntry{AsciiUpper(entry.name), entry.isDirectory});
  }
  WriteEntryRows(screen, listed);

  std::uint64_t freeBytes = 0;
  RaiseIfFailed(files.FreeSpace(formed.directory, freeBytes), FileOperation::kFreeSpace);
  WriteFreeSpace(screen, freeBytes);
}

}  // namespace korvan
