#include "host/files/new_list_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/files/file_failures.h"
#include "host/files/hidden_file.h"
#include "host/files/locked_file.h"
#include "host/files/posix_file_system.h"
#include "host/process/told_failure.h"

namespace korvan {
namespace {

// Lines handed to the host a large block at a time.
constexpr std::size_t kBlock = 64 * 1024;
// Times the place is looked at again when it changes under the command.
constexpr int kAttempts = 8;

template <typename Call>
int Retried(Call call) {
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// The directory of a host path: "." for a name without one (a name in the
// current directory), never the root by default.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with symbolic links in its last component followed to the name
// they give: writing through a link writes the file it names, as the file
// slot's opening does. A link to nothing gives the name it would create.
std::string Followed(std::string path, int& error) {
  error = 0;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) error = errno;
      return path;
    }
    if (!S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) {
      error = errno;
      return path;
    }
    const std::string named(target, static_cast<std::size_t>(length));
    path = !named.empty() && named[0] == '/' ? named : DirectoryOf(path) + "/" + named;
  }
  error = ELOOP;
  return path;
}

// The replaced list's owner and permissions for the new one. Best effort:
// only the superuser may give a file away, and the list is whole either way.
void GiveOwnerAndMode(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
  if (chown(path.c_str(), owner, group) != 0) {
    // Kept as made: the user's own file.
  }
  // After chown, which clears set-user-ID bits.
  if (chmod(path.c_str(), mode) != 0) {
    // Kept as made, by the user's umask.
  }
}

}  // namespace

NewListFile::NewListFile(PosixFileSystem& files, const DosPath& path, bool replace)
    : files_(files), path_(path), replace_(replace) {
  const std::string place = Place();
  struct stat status {};
  if (lstat(place.c_str(), &status) != 0) {
    if (errno != ENOENT) Fail(errno, ListNotWritten::Step::kOpening);
    return;  // a new list
  }
  if (!S_ISREG(status.st_mode)) Fail(EACCES, ListNotWritten::Step::kOpening);
  if (!replace_) throw ListNotWritten{ListNotWritten::Why::kExists};
  LockExisting(place);
}

NewListFile::~NewListFile() {
  if (fd_ >= 0) close(fd_);
  RemoveTemporary();
  LetGo();
}

std::string NewListFile::Place() const {
  int error = 0;
  std::string place = Followed(files_.HostPath(path_), error);
  if (error != 0) Fail(error, ListNotWritten::Step::kOpening);
  return place;
}

bool NewListFile::LockExisting(const std::string& place) {
  LetGo();
  // For writing, as the file slot takes it, so that a list the user may
  // not write is refused as the file slot refuses it, though nothing is
  // written through it.
  const LockedFile locked = OpenLocked(AT_FDCWD, place, false);
  if (locked.fd < 0) {
    if (locked.failure == FileFailure::kNotFound) return false;
    if (locked.failure == FileFailure::kLocked && locked.error == EWOULDBLOCK)
      throw ListNotWritten{ListNotWritten::Why::kInUse};
    throw ListNotWritten{ListNotWritten::Why::kFailure, locked.failure, ListNotWritten::Step::kOpening};
  }
  held_ = locked.fd;
  heldIdentity_ = {locked.status.st_dev, locked.status.st_ino};
  heldMode_ = locked.status.st_mode & 07777;
  heldOwner_ = locked.status.st_uid;
  heldGroup_ = locked.status.st_gid;
  return true;
}

void NewListFile::LetGo() {
  if (held_ >= 0) close(held_);
  held_ = -1;
}

void NewListFile::Create() {
  const std::string place = Place();
  const std::string directory = DirectoryOf(place);
  const std::string name = place.substr(place.rfind('/') + 1);
  // A leading dot: the name-forming rule refuses it, so no typed name, and
  // no name lookup, reaches this file; and a listing leaves it out.
  const std::string stem = (directory == "/" ? "" : directory) + "/." + name + ".import-" + std::to_string(getpid()) + "-";
  // The ending signals wait while the file is made and its removal armed:
  // one that came between the two would leave the file behind.
  const EndingSignalsHeld held;
  int error = 0;
  std::string made;
  fd_ = MakeHiddenFile([&stem](unsigned n) { return stem + std::to_string(n); }, made, error);
  // A directory removed meanwhile.
  if (fd_ < 0) Fail(error == ENOENT ? ENOTDIR : error, ListNotWritten::Step::kOpening);
  temporary_ = std::move(made);
  removedOnSignal_.emplace(temporary_);
}

void NewListFile::WriteLine(const Text& line) {
  buffer_ += '"';
  buffer_ += line;
  buffer_ += "\"\r\n";
  if (buffer_.size() >= kBlock) Flush();
}

void NewListFile::Flush() {
  std::size_t written = 0;
  const FileFailure failure = files_.Write(fd_, buffer_.data(), buffer_.size(), written);
  if (failure != FileFailure::kNone)
    throw ListNotWritten{ListNotWritten::Why::kFailure, failure, ListNotWritten::Step::kWriting};
  buffer_.clear();
}

void NewListFile::Commit() {
  // However it fails, the hidden file is gone when it says so.
  try {
    PutInPlace();
  } catch (const ListNotWritten&) {
    RemoveTemporary();
    throw;
  }
}

void NewListFile::PutInPlace() {
  Flush();
  // On the disk before its name is: after a crash the list is either the
  // old one or the whole new one.
  if (Retried([&] { return fsync(fd_); }) != 0) Fail(errno, ListNotWritten::Step::kWriting);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) Fail(errno, ListNotWritten::Step::kClosing);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Found afresh: a list may have been made, or renamed, meanwhile.
    const std::string place = Place();
    struct stat status {};
    const bool exists = lstat(place.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) Fail(errno, ListNotWritten::Step::kOpening);
    if (exists && !S_ISREG(status.st_mode)) Fail(EACCES, ListNotWritten::Step::kOpening);
    if (exists && !replace_) throw ListNotWritten{ListNotWritten::Why::kAppeared};
    if (beforeRename_) beforeRename_();
    if (exists) {
      const bool stillHeld = held_ >= 0 && heldIdentity_.device == status.st_dev && heldIdentity_.inode == status.st_ino;
      if (!stillHeld && !LockExisting(place)) continue;
      GiveOwnerAndMode(temporary_, heldOwner_, heldGroup_, heldMode_);
      // The lock is held across the rename: no run can begin writing the
      // list it replaces.
      if (rename(temporary_.c_str(), place.c_str()) != 0) Fail(errno, ListNotWritten::Step::kOpening);
    } else {
      const int error = RenameWithoutReplacing(temporary_, place);
      if (error == EEXIST && !replace_) throw ListNotWritten{ListNotWritten::Why::kAppeared};
      if (error == EEXIST) continue;  // made meanwhile: to be locked first
      if (error != 0) Fail(error, ListNotWritten::Step::kOpening);
    }
    temporary_.clear();
    removedOnSignal_.reset();
    LetGo();
    // The new name on the disk too; the list is in place whatever this says.
    const int directory = open(DirectoryOf(place).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      fsync(directory);
      close(directory);
    }
    return;
  }
  Fail(EBUSY, ListNotWritten::Step::kOpening);
}

void NewListFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  // Left behind, it would stay hidden for good: the user is told its name.
  if (unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
    TellFailure("the unfinished list " + temporary_ + " could not be removed", errno);
  }
  temporary_.clear();
  removedOnSignal_.reset();
}

void NewListFile::Fail(int error, ListNotWritten::Step step) const {
  throw ListNotWritten{ListNotWritten::Why::kFailure, FileFailureFromErrno(error), step};
}

}  // namespace korvan
