// The lock every label file written is taken under: what OpenLocked opens
// and refuses, without ever waiting, and the check after the lock that the
// name still leads to the file locked.

#include "host/files/locked_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

struct OpenCase {
  const char* name;
  // Makes what stands at `place`; gives a descriptor to close after, or -1.
  std::function<int(const fs::path& place)> make;
  bool create;
  FileFailure failure;
  int error;
  const char* file = "SMITH.LPI";  // from the directory
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class OpenLockedTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenLockedTest, OpensARegularFileLockedAndRefusesTheRestAtOnce) {
  const OpenCase& c = GetParam();
  TemporaryDirectory directory;
  const fs::path place = directory.path() / c.file;
  const int other = c.make(place);
  const LockedFile locked = OpenLocked(AT_FDCWD, place.string(), c.create);
  EXPECT_EQ(locked.failure, c.failure);
  EXPECT_EQ(locked.error, c.error);
  if (c.failure == FileFailure::kNone) {
    ASSERT_GE(locked.fd, 0);
    // Locked: another open of it cannot take the lock.
    const int second = open(place.c_str(), O_RDONLY);
    EXPECT_NE(flock(second, LOCK_EX | LOCK_NB), 0);
    close(second);
    // Written as files are, blocking; not emptied.
    EXPECT_EQ(fcntl(locked.fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fs::file_size(place), c.create && other == -2 ? 0u : 5u);
    EXPECT_TRUE(StillNamed(AT_FDCWD, place.string(), locked.status));
    close(locked.fd);
  } else {
    EXPECT_EQ(locked.fd, -1);
  }
  if (other >= 0) close(other);
}

int Nothing(const fs::path&) { return -2; }
int AList(const fs::path& place) {
  WriteBytes(place, "\"A\"\r\n");
  return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenLockedTest,
    ::testing::Values(
        OpenCase{"NewFileMade", Nothing, true, FileFailure::kNone, 0},
        OpenCase{"ExistingFileKeptAsItIs", AList, true, FileFailure::kNone, 0},
        OpenCase{"ExistingFileWithoutCreate", AList, false, FileFailure::kNone, 0},
        OpenCase{"NothingThereWithoutCreate", Nothing, false, FileFailure::kNotFound, ENOENT},
        OpenCase{"LockedByAnother",
                 [](const fs::path& place) {
                   AList(place);
                   const int holder = open(place.c_str(), O_WRONLY);
                   if (flock(holder, LOCK_EX) != 0) throw std::runtime_error("no lock");
                   return holder;
                 },
                 true, FileFailure::kLocked, EWOULDBLOCK},
        OpenCase{"Directory", [](const fs::path& place) { return MakeNonFile(NonFile::kDirectory, place); }, true,
                 FileFailure::kAccessDenied, EISDIR},
        OpenCase{"FifoWithoutAReader", [](const fs::path& place) { return MakeNonFile(NonFile::kFifo, place); }, true,
                 FileFailure::kAccessDenied, ENXIO},
        OpenCase{"FifoWithAReader", [](const fs::path& place) { return MakeNonFile(NonFile::kFifoWithReader, place); },
                 true, FileFailure::kAccessDenied, EACCES},
        OpenCase{"LinkToADevice", [](const fs::path& place) { return MakeNonFile(NonFile::kLinkToDevZero, place); },
                 true, FileFailure::kAccessDenied, EACCES},
        OpenCase{"FolderNotThere", Nothing, true, FileFailure::kNotFound, ENOENT, "GONE/SMITH.LPI"}),
    [](const auto& one) { return std::string(one.param.name); });

// After the lock the name must still lead to the very file locked: one
// renamed away, or replaced by another just like it, would take lines that
// no name then holds.
TEST(StillNamedTest, TheSameFileAndNoOtherLikeIt) {
  TemporaryDirectory directory;
  const fs::path place = directory.path() / "SMITH.LPI";
  const auto statusOf = [](const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    return status;
  };
  WriteBytes(place, "\"A\"\r\n");
  const struct stat locked = statusOf(place);
  EXPECT_TRUE(StillNamed(AT_FDCWD, place.string(), locked));
  fs::create_hard_link(place, directory.path() / "SECOND.LPI");
  EXPECT_TRUE(StillNamed(AT_FDCWD, (directory.path() / "SECOND.LPI").string(), locked)) << "another name of it";
  // Renamed away, and a new file of the same mode and size in its place.
  fs::rename(place, directory.path() / "AWAY.LPI");
  EXPECT_FALSE(StillNamed(AT_FDCWD, place.string(), locked)) << "no file there";
  WriteBytes(place, "\"B\"\r\n");
  ASSERT_EQ(statusOf(place).st_mode, locked.st_mode);
  EXPECT_FALSE(StillNamed(AT_FDCWD, place.string(), locked)) << "a file like it, not it";
  EXPECT_TRUE(StillNamed(AT_FDCWD, (directory.path() / "AWAY.LPI").string(), locked));
}

}  // namespace
}  // namespace korvan::testing
