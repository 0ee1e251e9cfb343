#pragma once
// For tests on the real host: temporary directories, whole-file reads and
// writes, the count of open descriptors, to show that none leaked, and a
// file-size limit.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace korvan::testing {

// A fresh directory under the system's temporary folder, removed with
// everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The descriptors this process has open now.
int OpenDescriptors();

// A file-size limit (RLIMIT_FSIZE, the shell's `ulimit -f`) on this process,
// a full disk the host makes for real: a write past it takes what fits and
// then fails with EFBIG. SIGXFSZ is ignored while it is on, as the program
// ignores it. Off again, and both put back, on Lift() and at the end.
class FileSizeLimit {
 public:
  FileSizeLimit();
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Regular files may grow to `bytes` and no further.
  void Lower(unsigned long long bytes);
  void Lift();

 private:
  bool lowered_ = false;
  unsigned long long savedSoft_ = 0;
  void (*savedDisposition_)(int) = nullptr;
};

// What may stand where a file is looked for and is no regular file.
enum class NonFile { kFifo, kFifoWithReader, kFifoWithWriter, kLinkToDevZero, kSocket, kDirectory, kLinkToDirectory };

// Makes `kind` at `place`: a FIFO alone; one with a reader waiting; one with
// a writer that stays and has written the 5 bytes "x" CR LF; a link to
// /dev/zero; a listening socket; a directory; a link to the directory "sub"
// beside it. The descriptor of the reader, writer or socket (the caller
// closes it), -1 for the others; throws when any step fails.
int MakeNonFile(NonFile kind, const std::filesystem::path& place);

// SIGPIPE at its default disposition, as a process that never set it has
// it, for as long as this lives: a printer must keep it off by itself. The
// disposition before is put back at the end.
class DefaultSigpipe {
 public:
  DefaultSigpipe();
  ~DefaultSigpipe();
  DefaultSigpipe(const DefaultSigpipe&) = delete;
  DefaultSigpipe& operator=(const DefaultSigpipe&) = delete;

 private:
  void (*saved_)(int) = nullptr;
};

// What /proc tells of a running process.
struct ProcessFacts {
  bool found = false;
  // R running, S waiting (in a read, a poll), T stopped, Z ended ...
  char state = 0;
  pid_t session = 0;
  int controllingTerminal = 0;  // tty_nr: 0 when it has none
  // Each open descriptor and what it names ("pipe:[123]", "/dev/null").
  std::map<int, std::string> descriptors;
  // Each open descriptor and whether it is close-on-exec.
  std::map<int, bool> closeOnExec;
};
ProcessFacts ReadProcessFacts(pid_t process);
// "0 -> pipe:[12]\n1 -> /dev/null\n", for messages.
std::string DescriptorListing(const ProcessFacts& facts);

}  // namespace korvan::testing
