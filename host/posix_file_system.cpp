#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "console/program_exit.h"
#include "console/text.h"
#include "host/cp437.h"
#include "host/file_failures.h"
#include "host/signals.h"

namespace korvan {
namespace {

std::string ProcessDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
    // A directory removed before the start has no name left; the root stands in.
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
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
  path += '/';
  path += name;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirPointer = std::unique_ptr<DIR, DirCloser>;

// The host name of `name` in the host directory `directory`: the entry spelt
// exactly so first, else the first (in the host's order) equal to it without
// regard to case, else the name itself for a new entry.
std::string FindEntry(const std::string& directory, const Text& name) {
  const std::string bytes = HostBytes(name);
  std::string candidate = directory;
  AppendName(candidate, bytes);
  struct stat status {};
  if (stat(candidate.c_str(), &status) == 0 || errno != ENOENT) return bytes;
  DirPointer dir(opendir(directory.empty() ? "/" : directory.c_str()));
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

// Opens without waiting: a FIFO with no writer, or no reader, would hold
// the program in open() where no key and no signal reaches it.
int OpenWithoutBlocking(const std::string& hostPath, int flags) {
  int fd;
  do {
    fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A label file is a regular file. Anything else in its place (a directory,
// a FIFO, a device such as /dev/zero, which would give bytes for ever) is
// refused as DOS refuses a directory, and closed. A regular file is then
// read and written as usual, waiting.
FileFailure RegularFileOnly(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return FileFailureFromErrno(error);
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return FileFailure::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return FileFailure::kNone;
}

// Why an open failed. ENOENT says only that something on the path is
// missing; a name that is there but cannot be opened at all (a FIFO with no
// reader gives ENXIO, a socket ENXIO, a device without its driver ENODEV)
// is no file: access refused.
FileFailure OpenFailure(int error, const std::string& hostPath) {
  struct stat status {};
  if (error != ENOENT) {
    if (stat(hostPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      return FileFailure::kAccessDenied;
    }
    return FileFailureFromErrno(error);
  }
  const std::size_t slash = hostPath.rfind('/');
  const std::string parent = slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
  if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return FileFailure::kPathNotFound;
  return FileFailure::kNotFound;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : currentDirectory_(ProcessDirectory()) {}

PosixFileSystem::PosixFileSystem(const std::string& hostDirectory)
    : currentDirectory_(!hostDirectory.empty() && hostDirectory[0] == '/' ? hostDirectory
                                                                           : ProcessDirectory() + "/" + hostDirectory) {}

std::vector<std::string> PosixFileSystem::HostCurrentNames() const {
  return SplitHostPath(currentDirectory_);
}

DosPath PosixFileSystem::CurrentDirectory() {
  DosPath path;
  for (const std::string& name : HostCurrentNames()) path.push_back(Utf8ToCp437(name));
  return path;
}

std::string PosixFileSystem::HostPath(const DosPath& path) const {
  // The components shared with the current directory keep the host's own
  // bytes, which the code page 437 form may not give back (a '?' for a
  // character without a code); the rest are looked up.
  const std::vector<std::string> current = HostCurrentNames();
  std::string host;
  std::size_t i = 0;
  for (; i < path.size() && i < current.size() && path[i] == Utf8ToCp437(current[i]); ++i) AppendName(host, current[i]);
  for (; i < path.size(); ++i) AppendName(host, FindEntry(host, path[i]));
  return host.empty() ? "/" : host;
}

FileFailure PosixFileSystem::OpenForReading(const DosPath& path, FileHandle& handle) {
  const std::string host = HostPath(path);
  const int fd = OpenWithoutBlocking(host, O_RDONLY);
  if (fd < 0) return OpenFailure(errno, host);
  if (const FileFailure failure = RegularFileOnly(fd); failure != FileFailure::kNone) return failure;
  handle = fd;
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::OpenForWriting(const DosPath& path, FileHandle& handle) {
  const std::string host = HostPath(path);
  // An existing file, whatever the case of its name, is emptied and written
  // anew; a new one is created under the name given. Not emptied by the
  // opening itself: only once it is known to be a regular file that no
  // other run of the program is writing.
  int fd = -1;
  for (int attempt = 0;; ++attempt) {
    fd = OpenWithoutBlocking(host, O_WRONLY | O_CREAT);
    if (fd < 0) return OpenFailure(errno, host);
    if (const FileFailure failure = RegularFileOnly(fd); failure != FileFailure::kNone) return failure;
    // Held until the file is closed. Another run that holds it is still
    // writing its own lines there: that run's file is left as it is. A file
    // system that keeps no locks at all is written without one.
    int locked;
    do {
      locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return FileFailure::kLocked;
    }
    // An import replaces a list by renaming a new file onto its name while
    // it holds the old file's lock: a file opened just before that rename
    // and locked just after it has no name any more, and lines written
    // there would be lost. The name must still give the file locked.
    struct stat opened {}, named {};
    const bool nameGivesIt = fstat(fd, &opened) != 0 || (stat(host.c_str(), &named) == 0 &&
                                                         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino);
    if (nameGivesIt || attempt == 3) break;
    close(fd);
  }
  int emptied;
  do {
    emptied = ftruncate(fd, 0);
  } while (emptied != 0 && errno == EINTR);
  if (emptied != 0) {
    const int error = errno;
    close(fd);
    return FileFailureFromErrno(error);
  }
  handle = fd;
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  // A file too large to be read in the time left: reading ends with the
  // program, not after the last byte.
  if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
  for (;;) {
    const ssize_t n = read(handle, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return FileFailure::kNone;
    }
    if (errno != EINTR) return FileFailureFromErrno(errno);
  }
}

FileFailure PosixFileSystem::Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  while (written < size) {
    const ssize_t n = write(handle, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileFailureFromErrno(errno);
    }
    // A regular file that takes nothing has no room left.
    if (n == 0) return FileFailure::kNoSpace;
    written += static_cast<std::size_t>(n);
  }
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  for (;;) {
    if (ftruncate(handle, static_cast<off_t>(size)) == 0) break;
    if (errno != EINTR) return FileFailureFromErrno(errno);
  }
  // Later writes go on at the new end.
  if (lseek(handle, static_cast<off_t>(size), SEEK_SET) < 0) return FileFailureFromErrno(errno);
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Close(FileHandle handle) {
  // On Linux the descriptor is gone even when close reports EINTR: never
  // close it again.
  if (close(handle) == 0 || errno == EINTR) return FileFailure::kNone;
  return FileFailureFromErrno(errno);
}

FileFailure PosixFileSystem::List(const DosPath& directory, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  const std::string host = HostPath(directory);
  DirPointer dir(opendir(host.c_str()));
  if (!dir) return errno == ENOENT ? FileFailure::kPathNotFound : FileFailureFromErrno(errno);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return FileFailureFromErrno(errno);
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
  struct statvfs status {};
  if (statvfs(HostPath(directory).c_str(), &status) != 0) return FileFailureFromErrno(errno);
  // The space free to the user, not to the superuser, in full.
  bytes = static_cast<std::uint64_t>(status.f_bavail) * static_cast<std::uint64_t>(status.f_frsize);
  return FileFailure::kNone;
}

}  // namespace korvan
