#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "host/cp437.h"
#include "host/file_failures.h"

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

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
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
  const std::string wanted = UpperAscii(name);
  std::string folded;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string hostName = entry->d_name;
    const std::string shown = Utf8ToCp437(hostName);
    if (shown == name) return hostName;
    if (folded.empty() && UpperAscii(shown) == wanted) folded = hostName;
  }
  return folded.empty() ? bytes : folded;
}

// ENOENT from an open says only that something on the path is missing.
FileFailure MissingOrPathFailure(int error, const std::string& hostPath) {
  if (error != ENOENT) return FileFailureFromErrno(error);
  const std::size_t slash = hostPath.rfind('/');
  const std::string parent = slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
  struct stat status {};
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
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return MissingOrPathFailure(errno, host);
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    // A directory in the file's place is refused, as DOS refuses it.
    close(fd);
    return FileFailure::kAccessDenied;
  }
  handle = fd;
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::OpenForWriting(const DosPath& path, FileHandle& handle) {
  const std::string host = HostPath(path);
  // An existing file, whatever the case of its name, is emptied and written
  // anew; a new one is created under the name given.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return MissingOrPathFailure(errno, host);
  handle = fd;
  return FileFailure::kNone;
}

FileFailure PosixFileSystem::Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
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
