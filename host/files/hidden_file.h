#pragma once
// A file written under a hidden name beside the place it is for, and put
// under its own name in one step only once it is whole, so that what fails
// on the way leaves nothing under the name: the PDF label printer's
// documents and the import's new lists.

#include <functional>
#include <string>

namespace korvan {

// Makes a new file for writing at the first name `nameOf(n)` gives (n from
// 0) that no file holds, in `tries` tries. Gives its descriptor and, in
// `made`, its name; -1 with errno `error` when none could be made.
int MakeHiddenFile(const std::function<std::string(unsigned)>& nameOf, std::string& made, int& error, int tries = 100);

// Renames `from` onto `to` only where no file is: a file made there
// meanwhile is kept (EEXIST). Where the file system has no such rename, a
// second link is made, which refuses an existing name too, and the first
// removed; where the first cannot be removed, the second is taken back and
// the rename has failed. 0, or the errno of the failure.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace korvan
