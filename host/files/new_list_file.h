#pragma once
// A mailing list written whole beside its place and put there only once it
// is complete: a hidden temporary file in the list's directory, synced, then
// renamed onto the list's name in one step. Until then the list that was
// there, or its absence, is left exactly as it was, whatever fails; a
// failure removes the temporary file.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/host_interfaces.h"
#include "console/text.h"
#include "host/process/command_signals.h"

namespace korvan {

class PosixFileSystem;

// Why the new list did not take its place. Nothing was changed.
struct ListNotWritten {
  enum class Why {
    kExists,    // a list is there and replacing it was not asked for
    kAppeared,  // the same, for a list made while the new one was written
    kInUse,     // another run of the program is writing the list there
    kFailure,   // the file system failed: `failure` at `step` tells how
  };
  // Where a failure came, as the file slot's steps are named.
  enum class Step { kOpening, kWriting, kClosing };
  Why why = Why::kFailure;
  FileFailure failure = FileFailure::kNone;
  Step step = Step::kOpening;
};

class NewListFile {
 public:
  // Finds the list's place as the file slot finds it (an existing list
  // under any case of its name; a new one under the name formed), following
  // a symbolic link to the file it names. Something other than a regular
  // file there is refused (75), as a label file. Without `replace` a list
  // there is refused (kExists); with it, the list is locked as the file
  // slot locks a file it writes, and held until the end, so that no run of
  // the program begins writing it meanwhile (kInUse when one already is).
  // Throws ListNotWritten.
  NewListFile(PosixFileSystem& files, const DosPath& path, bool replace);
  // A temporary file not put in place is removed; the lock is let go.
  ~NewListFile();
  NewListFile(const NewListFile&) = delete;
  NewListFile& operator=(const NewListFile&) = delete;

  // Makes the temporary file, under a name no typed name can give, so that
  // neither a list nor the name lookup can ever meet it. Throws
  // ListNotWritten.
  void Create();
  // Appends the line in quotes and CR LF, as the list stores it. Throws
  // ListNotWritten.
  void WriteLine(const Text& line);
  // Writes out the rest, syncs the file, and renames it onto the list's
  // name: over a list there only when replacing was asked for and no other
  // run writes it, and never over a list that appeared meanwhile otherwise.
  // A replaced list's permissions and owner pass to the new one where the
  // host allows. Throws ListNotWritten, the temporary file then gone.
  void Commit();

  // A test's seam: runs after the last look at the list's place and before
  // the rename, where another program may make a list under the name.
  void SetBeforeRename(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
  };

  // The host path of the list's place, found afresh.
  std::string Place() const;
  // Opens the regular file at `place` without waiting and takes its lock;
  // false when nothing is there any more. Throws ListNotWritten.
  bool LockExisting(const std::string& place);
  void LetGo();
  void Flush();
  // Commit's steps, which may leave the hidden file behind when they throw.
  void PutInPlace();
  void RemoveTemporary();
  [[noreturn]] void Fail(int error, ListNotWritten::Step step) const;

  PosixFileSystem& files_;
  DosPath path_;
  bool replace_;
  int held_ = -1;  // the existing list, locked; -1 when none is held
  Identity heldIdentity_;
  std::uint32_t heldMode_ = 0;
  uid_t heldOwner_ = 0;
  gid_t heldGroup_ = 0;
  std::string temporary_;  // its host path once made
  int fd_ = -1;            // the temporary file, open for writing
  std::string buffer_;     // lines not yet handed to the host
  std::optional<RemovedOnSignal> removedOnSignal_;
  std::function<void()> beforeRename_;
};

}  // namespace korvan
