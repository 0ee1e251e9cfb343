#pragma once
// A file system held in memory for the file slot and the listing: files by
// their full DOS name, a disk of limited room, and a failure on demand for
// each kind of call.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/host_interfaces.h"

namespace korvan::testing {

inline std::string JoinDosPath(const DosPath& path) {
  std::string joined = "C:";
  for (const Text& component : path) joined += "\\" + component;
  return path.empty() ? "C:\\" : joined;
}

class MemoryFileSystem : public FileSystem {
 public:
  DosPath CurrentDirectory() override { return current; }

  FileFailure OpenForReading(const DosPath& path, FileHandle& handle) override {
    calls.push_back("open read " + JoinDosPath(path));
    if (openReadFailure != FileFailure::kNone) return openReadFailure;
    if (!files.contains(JoinDosPath(path))) return FileFailure::kNotFound;
    return NewHandle(path, handle);
  }
  FileFailure OpenForWriting(const DosPath& path, FileHandle& handle) override {
    calls.push_back("open write " + JoinDosPath(path));
    if (openWriteFailure != FileFailure::kNone) return openWriteFailure;
    files[JoinDosPath(path)].clear();
    return NewHandle(path, handle);
  }
  FileFailure Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override {
    ++reads;
    got = 0;
    if (readFailure != FileFailure::kNone) return readFailure;
    Open& open = handles.at(handle);
    const std::string& bytes = files.at(open.name);
    got = std::min({size, largestRead, bytes.size() - open.position});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open.position), got, buffer);
    open.position += got;
    return FileFailure::kNone;
  }
  FileFailure Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) override {
    ++writes;
    written = 0;
    if (writeFailure != FileFailure::kNone) return writeFailure;
    std::string& bytes = files.at(handles.at(handle).name);
    written = std::min(size, room);
    bytes.append(data, written);
    room -= written;
    return written < size ? shortWriteFailure : FileFailure::kNone;
  }
  FileFailure Truncate(FileHandle handle, std::uint64_t size) override {
    calls.push_back("truncate " + std::to_string(size));
    std::string& bytes = files.at(handles.at(handle).name);
    bytes.resize(std::min<std::size_t>(bytes.size(), size));
    return FileFailure::kNone;
  }
  FileFailure Close(FileHandle handle) override {
    calls.push_back("close");
    handles.erase(handle);
    return closeFailure;
  }
  FileFailure List(const DosPath& directory, std::vector<DirectoryEntry>& found) override {
    calls.push_back("list " + JoinDosPath(directory));
    found = entries;
    return listFailure;
  }
  FileFailure FreeSpace(const DosPath& directory, std::uint64_t& bytes) override {
    calls.push_back("free space " + JoinDosPath(directory));
    bytes = freeBytes;
    return freeSpaceFailure;
  }

  DosPath current{"LABELS"};
  std::map<std::string, std::string> files;  // by full DOS name
  std::size_t room = static_cast<std::size_t>(-1);
  std::size_t largestRead = static_cast<std::size_t>(-1);
  FileFailure openReadFailure = FileFailure::kNone;
  FileFailure openWriteFailure = FileFailure::kNone;
  FileFailure readFailure = FileFailure::kNone;
  FileFailure writeFailure = FileFailure::kNone;
  // What a write that the disk took only in part reports.
  FileFailure shortWriteFailure = FileFailure::kNoSpace;
  FileFailure closeFailure = FileFailure::kNone;
  FileFailure listFailure = FileFailure::kNone;
  FileFailure freeSpaceFailure = FileFailure::kNone;
  std::vector<DirectoryEntry> entries;
  std::uint64_t freeBytes = 0;
  std::vector<std::string> calls;
  int reads = 0;
  int writes = 0;

  struct Open {
    std::string name;
    std::size_t position = 0;
  };
  std::map<FileHandle, Open> handles;

 private:
  FileFailure NewHandle(const DosPath& path, FileHandle& handle) {
    handle = nextHandle_++;
    handles[handle] = Open{JoinDosPath(path), 0};
    return FileFailure::kNone;
  }
  FileHandle nextHandle_ = 3;
};

}  // namespace korvan::testing
