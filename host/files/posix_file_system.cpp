#include "host/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "console/program_end.h"
#include "console/text.h"
#include "codepage/cp437.h"
#include "host/files/file_failures.h"
#include "host/files/locked_file.h"
#include "host/files/regular_file.h"
#include "host/process/signals.h"
#include "host/process/write_all.h"

namespace korvan {
namespace {

// The process's current directory as far as the host knows it. A directory
// removed before or after the start has no name left for getcwd; the kernel
// still tells the name it had, marked " (deleted)", and that is what is
// shown, never a directory the program would then write into.
std::string ProcessDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
    if (errno != ERANGE) break;
    buffer.resize(buffer.size() * 2);
  }
  char link[4096];
  const ssize_t length = readlink("/proc/self/cwd", link, sizeof link - 1);
  if (length <= 0 || link[0] != '/') return "/";
  std::string known(link, static_cast<std::size_t>(length));
  constexpr std::string_view kDeleted = " (deleted)";
  if (known.size() > kDeleted.size() && known.ends_with(kDeleted)) known.resize(known.size() - kDeleted.size());
  return known;
}

// The directory held open for the current one. O_PATH where it may not be
// read: names in it are still opened from it, and its listing then fails
// as the host says.
int OpenDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// The names of an absolute host path, "." and ".." taken out as DOS takes
// them out, so that the path and its DOS form have the same components.
std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

// A DOS name as host bytes: ASCII stays, other codes become their glyphs in
// UTF-8. Typed names are ASCII (the name-forming rule refuses the rest), so
// this matters only for a name that the host lookup did not find.
std::string HostBytes(const Text& name) {
  std::string out;
  for (char c : name) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out += c;
    } else {
      AppendGlyphUtf8(code, out);
    }
  }
  return out;
}

void AppendName(std::string& path, const std::string& name) {
  if (!path.empty() && path != "/") path += '/';
  path += name;
}

std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  return directory == "/" ? "/" + name : directory + "/" + name;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirPointer = std::unique_ptr<DIR, DirCloser>;

// The directory at `path` from `at`, opened for reading its entries.
DirPointer OpenListing(int at, const std::string& path) {
  const int fd = openat(at, path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) close(fd);
  return DirPointer(dir);
}

// The host name of `name` in the host directory `directory` (from `at`): the
// entry spelt exactly so first, else the first (in the host's order) equal
// to it without regard to case, else the name itself for a new entry.
std::string FindEntry(int at, const std::string& directory, const Text& name) {
  const std::string bytes = HostBytes(name);
  struct stat status {};
  if (fstatat(at, Joined(directory, bytes).c_str(), &status, 0) == 0 || errno != ENOENT) return bytes;
  DirPointer dir = OpenListing(at, directory);
  if (!dir) return bytes;
  const std::string wanted = AsciiUpper(name);
  std::string folded;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string hostName = entry->d_name;
    const std::string shown = Utf8ToCp437(hostName);
    if (shown == name) return hostName;
    if (folded.empty() && AsciiUpper(shown) == wanted) folded = hostName;
  }
  return folded.empty() ? bytes : folded;
}

// Why an open failed. ENOENT says only that something on the path is
// missing: the file, or a directory on the way. That may also be a
// directory there but removed: one with no links left, such as a current
// directory deleted under the program, holds no file and can hold no new
// one, and is a path not found, for reading as for writing. A name that is
// there but cannot be opened at all (a FIFO with no reader gives ENXIO, a
// socket ENXIO, a device without its driver ENODEV) is no file: access
// refused.
FileFailure OpenFailure(int error, int at, const std::string& hostPath) {
  struct stat status {};
  if (error != ENOENT) {
    if (fstatat(at, hostPath.c_str(), &status, 0) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      return FileFailure::kAccessDenied;
    }
    return FileFailureFromErrno(error);
  }
  const std::size_t slash = hostPath.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  if (fstatat(at, parent.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode) || status.st_nlink == 0) {
    return FileFailure::kPathNotFound;
  }
  return FileFailure::kNotFound;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : currentDirectory_(ProcessDirectory()), base_(OpenDirectory(".")) {
  processDirectory_ = base_ >= 0;
  currentNames_ = SplitHostPath(currentDirectory_);
}

PosixFileSystem::PosixFileSystem(const std::string& hostDirectory)
    : currentDirectory_(!hostDirectory.empty() && hostDirectory[0] == '/' ? hostDirectory
                                                                           : ProcessDirectory() + "/" + hostDirectory),
      base_(OpenDirectory(currentDirectory_)) {
  currentNames_ = SplitHostPath(currentDirectory_);
}

PosixFileSystem::~PosixFileSystem() {
  if (base_ >= 0) close(base_);
}

DosPath PosixFileSystem::CurrentDirectory() {
  DosPath path;
  for (const std::string& name : currentNames_) path.push_back(Utf8ToCp437(name));
  return path;
}

PosixFileSystem::Place PosixFileSystem::PlaceOf(const DosPath& path) const {
  // The components shared with the current directory keep the host's own
  // bytes, which the code page 437 form may not give back (a '?' for a
  // character without a code); the rest are looked up. A path that holds
  // the whole current directory is taken from the directory held open.
  std::size_t shared = 0;
  while (shared < path.size() && shared < currentNames_.size() && path[shared] == Utf8ToCp437(currentNames_[shared])) {
    ++shared;
  }
  const bool below = shared == currentNames_.size() && base_ >= 0;
  Place place{below ? base_ : AT_FDCWD, below ? "" : "/"};
  if (!below) {
    for (std::size_t i = 0; i < shared; ++i) AppendName(place.path, currentNames_[i]);
  }
  for (std::size_t i = shared; i < path.size(); ++i) {
    AppendName(place.path, FindEntry(place.directory, place.path, path[i]));
  }
  // Pushed, not assigned: GCC 12 at -O3 warns falsely (-Wrestrict) on the assignment.
  if (place.path.empty()) place.path.push_back('.');
  return place;
}

std::string PosixFileSystem::HostPath(const DosPath& path) const {
  const Place place = PlaceOf(path);
  if (place.directory == AT_FDCWD || processDirectory_) return place.path;
  return place.path == "." ? currentDirectory_ : Joined(currentDirectory_, place.path);
}

FileFailure PosixFileSystem::Failed(FileFailure failure, const std::string& path, int error) {
  reason_ = path + ": " + std::strerror(error);
  return failure;
}

FileFailure PosixFileSystem::OpenForReading(const DosPath& path, FileHandle& handle) {
  reason_.clear();
  const Place place = PlaceOf(path);
  const std::string shown = HostPath(path);
  const RegularFile file = OpenRegularFile(place.directory, place.path, O_RDONLY);
  if (file.openRefused) return Failed(OpenFailure(file.error, place.directory, place.path), shown, file.error);
  if (file.fd < 0) return Failed(file.failure, shown, file.error);
  const int fd = file.fd;
  handle = fd;
  open_.emplace_back(fd, shown);
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::OpenForWriting(const DosPath& path, FileHandle& handle) {
  reason_.clear();
  const Place place = PlaceOf(path);
  const std::string shown = HostPath(path);
  // An existing file, whatever the case of its name, is emptied and written
  // anew; a new one is created under the name given. Not emptied by the
  // opening itself: only once it is known to be a regular file that no
  // other run of the program is writing (the lock is held until it is
  // closed).
  const LockedFile locked = OpenLocked(place.directory, place.path, true);
  if (locked.fd < 0) {
    if (locked.failure == FileFailure::kLocked) {
      reason_ = shown + ": another run of Korvan is writing it";
      return locked.failure;
    }
    const FileFailure failure = locked.failure == FileFailure::kAccessDenied
                                    ? locked.failure
                                    : OpenFailure(locked.error, place.directory, place.path);
    return Failed(failure, shown, locked.error);
  }
  const int fd = locked.fd;
  int emptied;
  do {
    emptied = ftruncate(fd, 0);
  } while (emptied != 0 && errno == EINTR);
  if (emptied != 0) {
    const int error = errno;
    close(fd);
    return Failed(FileFailureFromErrno(error), shown, error);
  }
  handle = fd;
  open_.emplace_back(fd, shown);
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  reason_.clear();
  // A file too large to be read in the time left: reading ends with the
  // program, not after the last byte.
  if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
  for (;;) {
    const ssize_t n = read(handle, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return FileFailure::kNone;
    }
    if (const int error = errno; error != EINTR) return Failed(FileFailureFromErrno(error), PathOf(handle), error);
  }
}

FileFailure PosixFileSystem::Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
  reason_.clear();
  // A regular file that takes nothing has no room left (ENOSPC).
  int error = 0;
  written = WriteAll(handle, data, size, error);
  return error == 0 ? FileFailure::kNone : Failed(FileFailureFromErrno(error), PathOf(handle), error);
}

FileFailure PosixFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  reason_.clear();
  for (;;) {
    if (ftruncate(handle, static_cast<off_t>(size)) == 0) break;
    if (const int error = errno; error != EINTR) return Failed(FileFailureFromErrno(error), PathOf(handle), error);
  }
  // Later writes go on at the new end.
  if (lseek(handle, static_cast<off_t>(size), SEEK_SET) < 0) {
    const int error = errno;
    return Failed(FileFailureFromErrno(error), PathOf(handle), error);
  }
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Close(FileHandle handle) {
  reason_.clear();
  const std::string path = PathOf(handle);
  std::erase_if(open_, [handle](const auto& entry) { return entry.first == handle; });
  // On Linux the descriptor is gone even when close reports EINTR: never
  // close it again.
  if (close(handle) == 0 || errno == EINTR) return FileFailure::kNone;
  const int error = errno;
  return Failed(FileFailureFromErrno(error), path, error);
}

FileFailure PosixFileSystem::List(const DosPath& directory, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  reason_.clear();
  const Place place = PlaceOf(directory);
  DirPointer dir = OpenListing(place.directory, place.path);
  if (!dir) {
    const int error = errno;
    return Failed(error == ENOENT ? FileFailure::kPathNotFound : FileFailureFromErrno(error), HostPath(directory), error);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (const int error = errno; error != 0) return Failed(FileFailureFromErrno(error), HostPath(directory), error);
      return FileFailure::kNone;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry listed;
    listed.name = Utf8ToCp437(name);
    if (entry->d_type == DT_REG || entry->d_type == DT_DIR) {
      listed.isRegularFile = entry->d_type == DT_REG;
      listed.isDirectory = entry->d_type == DT_DIR;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // A link counts as what it points to, since opening it reaches that.
      struct stat status {};
      if (fstatat(dirfd(dir.get()), entry->d_name, &status, 0) == 0) {
        listed.isRegularFile = S_ISREG(status.st_mode);
        listed.isDirectory = S_ISDIR(status.st_mode);
      }
    }
    entries.push_back(std::move(listed));
  }
}

FileFailure PosixFileSystem::FreeSpace(const DosPath& directory, std::uint64_t& bytes) {
  bytes = 0;
  reason_.clear();
  const Place place = PlaceOf(directory);
  struct statvfs status {};
  const int fd = openat(place.directory, place.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool known = fd >= 0 && fstatvfs(fd, &status) == 0;
  const int error = errno;
  if (fd >= 0) close(fd);
  if (!known) return Failed(FileFailureFromErrno(error), HostPath(directory), error);
  // The space free to the user, not to the superuser, in full.
  bytes = static_cast<std::uint64_t>(status.f_bavail) * static_cast<std::uint64_t>(status.f_frsize);
  return FileFailure::kNone;
}

std::string PosixFileSystem::PathOf(FileHandle handle) const {
  for (const auto& [open, path] : open_) {
    if (open == handle) return path;
  }
  return "descriptor " + std::to_string(handle);
}

}  // namespace korvan
