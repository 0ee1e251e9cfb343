#pragma once
// A file system that passes every call to another one, except the one call
// chosen to fail: for the faults a real disk cannot be made to show on
// demand (a read error, a write that the disk takes only part of, a
// wrong medium).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/host_interfaces.h"

namespace korvan::testing {

enum class FileCall { kOpenForReading, kOpenForWriting, kRead, kWrite, kClose, kList, kFreeSpace };
inline constexpr std::size_t kFileCallKinds = 7;

std::string FileCallName(FileCall call);
std::string FileFailureName(FileFailure failure);

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The `nth` call of `call` from now on (1 for the next) fails with
  // `failure`; every other call passes. A failing Write hands the first
  // `bytesTaken` bytes on before it fails (kNone as the failure: a write the
  // disk took only part of, without saying why). A failing Close still closes
  // the file underneath, as a host does, so no descriptor is left behind.
  void FailAt(FileCall call, int nth, FileFailure failure, std::size_t bytesTaken = 0);

  // Calls of the kind made so far, and the bytes reads have delivered.
  int Calls(FileCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  std::size_t BytesRead() const { return bytesRead_; }
  // Files opened through this file system and not closed yet.
  std::size_t OpenFiles() const { return open_.size(); }
  // Whether the planned failure has struck.
  bool Struck() const { return struck_; }

  DosPath CurrentDirectory() override { return inner_.CurrentDirectory(); }
  FileFailure OpenForReading(const DosPath& path, FileHandle& handle) override;
  FileFailure OpenForWriting(const DosPath& path, FileHandle& handle) override;
  FileFailure Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override;
  FileFailure Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) override;
  FileFailure Truncate(FileHandle handle, std::uint64_t size) override { return inner_.Truncate(handle, size); }
  FileFailure Close(FileHandle handle) override;
  FileFailure List(const DosPath& directory, std::vector<DirectoryEntry>& entries) override;
  FileFailure FreeSpace(const DosPath& directory, std::uint64_t& bytes) override;

 private:
  struct Plan {
    FileCall call;
    int atCall;  // the count of that call at which it strikes
    FileFailure failure;
    std::size_t bytesTaken;
  };
  // Counts the call; the failure planned for it, if any.
  std::optional<Plan> Count(FileCall call);

  FileSystem& inner_;
  std::array<int, kFileCallKinds> calls_{};
  std::optional<Plan> plan_;
  bool struck_ = false;
  std::size_t bytesRead_ = 0;
  std::set<FileHandle> open_;
};

}  // namespace korvan::testing
