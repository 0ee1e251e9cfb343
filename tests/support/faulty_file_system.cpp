#include "tests/support/faulty_file_system.h"

#include <algorithm>
#include <utility>

namespace korvan::testing {

std::string FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kOpenForReading: return "OpenForReading";
    case FileCall::kOpenForWriting: return "OpenForWriting";
    case FileCall::kRead: return "Read";
    case FileCall::kWrite: return "Write";
    case FileCall::kClose: return "Close";
    case FileCall::kList: return "List";
    case FileCall::kFreeSpace: return "FreeSpace";
  }
  return "?";
}

std::string FileFailureName(FileFailure failure) {
  switch (failure) {
    case FileFailure::kNone: return "None";
    case FileFailure::kNotFound: return "NotFound";
    case FileFailure::kPathNotFound: return "PathNotFound";
    case FileFailure::kAccessDenied: return "AccessDenied";
    case FileFailure::kReadOnly: return "ReadOnly";
    case FileFailure::kLocked: return "Locked";
    case FileFailure::kNoSpace: return "NoSpace";
    case FileFailure::kNoHandles: return "NoHandles";
    case FileFailure::kIoError: return "IoError";
    case FileFailure::kNoDevice: return "NoDevice";
    case FileFailure::kNameTooLong: return "NameTooLong";
    case FileFailure::kNoMedium: return "NoMedium";
    case FileFailure::kWrongMedium: return "WrongMedium";
    case FileFailure::kOther: return "Other";
  }
  return "?";
}

void FaultyFileSystem::FailAt(FileCall call, int nth, FileFailure failure, std::size_t bytesTaken) {
  plan_ = Plan{call, Calls(call) + nth, failure, bytesTaken};
  struck_ = false;
}

std::optional<FaultyFileSystem::Plan> FaultyFileSystem::Count(FileCall call) {
  const int count = ++calls_[static_cast<std::size_t>(call)];
  if (!plan_ || plan_->call != call || plan_->atCall != count) return std::nullopt;
  struck_ = true;
  return std::exchange(plan_, std::nullopt);
}

FileFailure FaultyFileSystem::OpenForReading(const DosPath& path, FileHandle& handle) {
  if (auto plan = Count(FileCall::kOpenForReading)) return plan->failure;
  const FileFailure failure = inner_.OpenForReading(path, handle);
  if (failure == FileFailure::kNone) open_.insert(handle);
  return failure;
}

FileFailure FaultyFileSystem::OpenForWriting(const DosPath& path, FileHandle& handle) {
  if (auto plan = Count(FileCall::kOpenForWriting)) return plan->failure;
  const FileFailure failure = inner_.OpenForWriting(path, handle);
  if (failure == FileFailure::kNone) open_.insert(handle);
  return failure;
}

FileFailure FaultyFileSystem::Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (auto plan = Count(FileCall::kRead)) return plan->failure;
  const FileFailure failure = inner_.Read(handle, buffer, size, got);
  bytesRead_ += got;
  return failure;
}

FileFailure FaultyFileSystem::Write(FileHandle handle, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (auto plan = Count(FileCall::kWrite)) {
    const std::size_t part = std::min(plan->bytesTaken, size);
    if (part > 0) {
      const FileFailure inner = inner_.Write(handle, data, part, written);
      if (inner != FileFailure::kNone) return inner;
    }
    return plan->failure;
  }
  return inner_.Write(handle, data, size, written);
}

FileFailure FaultyFileSystem::Close(FileHandle handle) {
  open_.erase(handle);
  const FileFailure failure = inner_.Close(handle);
  if (auto plan = Count(FileCall::kClose)) return plan->failure;
  return failure;
}

FileFailure FaultyFileSystem::List(const DosPath& directory, std::vector<DirectoryEntry>& entries) {
  if (auto plan = Count(FileCall::kList)) {
    entries.clear();
    return plan->failure;
  }
  return inner_.List(directory, entries);
}

FileFailure FaultyFileSystem::FreeSpace(const DosPath& directory, std::uint64_t& bytes) {
  if (auto plan = Count(FileCall::kFreeSpace)) {
    bytes = 0;
    return plan->failure;
  }
  return inner_.FreeSpace(directory, bytes);
}

}  // namespace korvan::testing
