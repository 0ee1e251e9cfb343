#pragma once
// Drive C: on Linux: its root is the host's root, its current directory the
// process's (or a host directory given in its place). Names found without
// regard to case, new files created under the name given. Only regular
// files are label files, opened without ever waiting; a file opened for
// writing is locked (flock) for as long as it is open, so a second run of
// the program cannot empty it. A read made after a request to end the
// program ends it instead (ProgramEnd), so no file holds it up.

#include <string>

#include "console/host_interfaces.h"

namespace korvan {

class PosixFileSystem : public FileSystem {
 public:
  // The current directory is the process's, as it is now: the program never
  // changes it, and should it be removed, names in it are then not found.
  PosixFileSystem();
  // `hostDirectory` stands for the current directory (relative to the
  // process's when not absolute); it is taken as given, not resolved.
  explicit PosixFileSystem(const std::string& hostDirectory);

  DosPath CurrentDirectory() override;
  FileFailure OpenForReading(const DosPath& path, FileHandle& handle) override;
  FileFailure OpenForWriting(const DosPath& path, FileHandle& handle) override;
  FileFailure Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override;
  FileFailure Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) override;
  FileFailure Truncate(FileHandle handle, std::uint64_t size) override;
  FileFailure Close(FileHandle handle) override;
  FileFailure List(const DosPath& directory, std::vector<DirectoryEntry>& entries) override;
  FileFailure FreeSpace(const DosPath& directory, std::uint64_t& bytes) override;

  // The host path a DOS path stands for (exposed for tests).
  std::string HostPath(const DosPath& path) const;

 private:
  // The current directory's names as the host stores them, as bytes.
  std::vector<std::string> HostCurrentNames() const;

  std::string currentDirectory_;  // absolute
};

}  // namespace korvan
