#pragma once
// Drive C: on Linux: its root is the host's root, its current directory the
// process's (or a host directory given in its place). Names found without
// regard to case, new files created under the name given. Only regular
// files are label files, opened without ever waiting; a file opened for
// writing is locked (flock) for as long as it is open, so a second run of
// the program cannot empty it. A read made after a request to end the
// program ends it instead (ProgramEnd), so no file holds it up.

#include <string>
#include <utility>
#include <vector>

#include "console/host_interfaces.h"

namespace korvan {

class PosixFileSystem : public FileSystem {
 public:
  // The current directory is the process's: the directory the program was
  // started in, held open, so that every name in it is made there and
  // nowhere else, even when the directory is removed or renamed meanwhile
  // (nothing can then be made in it, and its listing is empty).
  PosixFileSystem();
  // `hostDirectory` stands for the current directory (relative to the
  // process's when not absolute); it is taken as given, not resolved.
  explicit PosixFileSystem(const std::string& hostDirectory);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  DosPath CurrentDirectory() override;
  FileFailure OpenForReading(const DosPath& path, FileHandle& handle) override;
  FileFailure OpenForWriting(const DosPath& path, FileHandle& handle) override;
  FileFailure Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override;
  FileFailure Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) override;
  FileFailure Truncate(FileHandle handle, std::uint64_t size) override;
  FileFailure Close(FileHandle handle) override;
  FileFailure List(const DosPath& directory, std::vector<DirectoryEntry>& entries) override;
  FileFailure FreeSpace(const DosPath& directory, std::uint64_t& bytes) override;
  std::string FailureReason() const override { return reason_; }

  // The host path a DOS path stands for, as system calls of this process
  // take it: relative for a name below the process's own current
  // directory ("SMITH.LPI", "." for the directory itself), so that it
  // reaches the directory the program was started in; absolute otherwise.
  std::string HostPath(const DosPath& path) const;

 private:
  // A DOS path as a host directory descriptor and a path from it.
  struct Place {
    int directory;     // base_ for a name below the current directory, else AT_FDCWD
    std::string path;  // from `directory`: relative, "." for it; or absolute
  };
  Place PlaceOf(const DosPath& path) const;
  // Notes why an operation on `path` failed, and returns the failure.
  FileFailure Failed(FileFailure failure, const std::string& path, int error);
  // The path a handle was opened under, for a reason.
  std::string PathOf(FileHandle handle) const;

  // The current directory's names as the host stores them, as bytes.
  std::vector<std::string> currentNames_;
  std::string currentDirectory_;  // absolute, as far as the host knows it
  int base_ = -1;                 // the current directory, held open
  bool processDirectory_ = false; // base_ is the process's own current directory
  std::string reason_;
  // The paths of the files open, by handle, for the reasons of failures.
  std::vector<std::pair<FileHandle, std::string>> open_;
};

}  // namespace korvan
