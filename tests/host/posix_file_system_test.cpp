// Drive C: on the real file system, in a temporary directory: names found
// without regard to case, new files under upper-case names, and the faults
// the host can really make.

#include "host/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "console/run_time_error.h"
#include "labels/directory_listing.h"
#include "labels/file_channel.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadBytes;
using testing::WriteBytes;

class PosixFileSystemTest : public ::testing::Test {
 protected:

  // The names in the directory, sorted.
  std::vector<std::string> Names(const fs::path& where) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before the file system, which stands in it.
  testing::TemporaryDirectory temporary;
  const fs::path& dir = temporary.path();
  PosixFileSystem files{dir.string()};
  FileChannel channel{files};
};

TEST_F(PosixFileSystemTest, WritesANewFileUnderItsUpperCaseName) {
  channel.OpenForWriting("smith", ".lpi");
  channel.WriteQuotedLine("Ann Lee");
  // Handed to the host at once: on the disk before the slot is closed.
  EXPECT_EQ(ReadBytes(dir / "SMITH.LPI"), "\"Ann Lee\"\r\n");
  channel.WriteQuotedLine("");
  channel.CloseChannel();
  EXPECT_EQ(Names(dir), std::vector<std::string>{"SMITH.LPI"});
  EXPECT_EQ(ReadBytes(dir / "SMITH.LPI"), "\"Ann Lee\"\r\n\"\"\r\n");

  channel.OpenForReading("Smith", ".LPI");
  EXPECT_EQ(channel.ReadField(), "Ann Lee");
  EXPECT_EQ(channel.ReadField(), "");
  EXPECT_TRUE(channel.AtFileEnd());
  channel.CloseChannel();
}

TEST_F(PosixFileSystemTest, FindsAnExistingFileWhateverTheCaseOfItsName) {
  WriteBytes(dir / "smith.lpi", "\"from disk\"\r\n");
  channel.OpenForReading("SMITH", ".lpi");
  EXPECT_EQ(channel.ReadField(), "from disk");
  channel.CloseChannel();
  // Writing replaces that file; closing without a line leaves it empty.
  channel.OpenForWriting("Smith", ".lpi");
  channel.CloseChannel();
  EXPECT_EQ(Names(dir), std::vector<std::string>{"smith.lpi"});
  EXPECT_EQ(ReadBytes(dir / "smith.lpi"), "");
}

TEST_F(PosixFileSystemTest, PrefersTheExactName) {
  WriteBytes(dir / "smith.lpi", "\"lower\"\r\n");
  WriteBytes(dir / "SMITH.LPI", "\"upper\"\r\n");
  channel.OpenForReading("smith", ".lpi");
  EXPECT_EQ(channel.ReadField(), "upper");
}

TEST_F(PosixFileSystemTest, FindsDirectoriesWithoutRegardToCase) {
  fs::create_directory(dir / "Lists");
  channel.OpenForWriting("lists\\smith", ".lpi");
  channel.CloseChannel();
  EXPECT_TRUE(fs::exists(dir / "Lists" / "SMITH.LPI"));
  EXPECT_EQ(files.HostPath(DosPath{"TMP"}), fs::exists("/tmp") ? "/tmp" : "/TMP");
}

TEST_F(PosixFileSystemTest, TwoDotsTakeAComponentOfTheCurrentDirectory) {
  fs::create_directory(dir / "sub");
  PosixFileSystem inSub((dir / "sub").string());
  FileChannel slot(inSub);
  slot.OpenForWriting("..\\up", ".lpi");
  slot.CloseChannel();
  EXPECT_TRUE(fs::exists(dir / "UP.LPI"));
}

TEST_F(PosixFileSystemTest, TakesTheCurrentDirectoryAsTheHostStoresIt) {
  // One name with a code page 437 letter, one with none.
  const fs::path cafe = dir / "caf\xC3\xA9" / "\xE6\x97\xA5";
  fs::create_directories(cafe);
  PosixFileSystem inCafe(cafe.string());
  const DosPath current = inCafe.CurrentDirectory();
  ASSERT_GE(current.size(), 2u);
  EXPECT_EQ(current[current.size() - 2], "caf\x82");
  EXPECT_EQ(current.back(), "?");
  FileChannel slot(inCafe);
  slot.OpenForWriting("x", ".lpi");
  slot.CloseChannel();
  EXPECT_TRUE(fs::exists(cafe / "X.LPI"));
}

TEST(PosixFileSystemDefault, StandsInTheProcesssCurrentDirectory) {
  PosixFileSystem files;
  std::string joined;
  for (const Text& name : files.CurrentDirectory()) joined += "/" + name;
  EXPECT_EQ(joined.empty() ? "/" : joined, fs::current_path().string());
}

TEST_F(PosixFileSystemTest, AMissingFileIsNotFound) {
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("nobody", ".lpi"); }), kFileNotFound);
}

TEST_F(PosixFileSystemTest, AMissingDirectoryIsPathNotFound) {
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("nodir\\x", ".lpi"); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("nodir\\x", ".lpi"); }), kPathNotFound);
  // A file where a directory should be.
  WriteBytes(dir / "AFILE", "");
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("afile\\x", ".lpi"); }), kPathNotFound);
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(PosixFileSystemTest, ADirectoryInTheFilesPlaceIsRefused) {
  fs::create_directory(dir / "smith.lpi");
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("smith", ".lpi"); }), kPathFileAccessError);
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("smith", ".lpi"); }), kPathFileAccessError);
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(PosixFileSystemTest, AReadOnlyFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  WriteBytes(dir / "SMITH.LPI", "");
  fs::permissions(dir / "SMITH.LPI", fs::perms::owner_read);
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("smith", ".lpi"); }), kPathFileAccessError);
}

TEST_F(PosixFileSystemTest, AFullDiskClosesTheSlotAtTheLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", dir / "FULL.LPI");
  channel.OpenForWriting("full", ".lpi");
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine("Ann Lee"); }), kDiskFull);
  EXPECT_FALSE(channel.IsOpen());
  channel.OpenForReading("full", ".lpi");  // the slot is free again
}

// Directories nested deeper than the host's longest path, made and removed
// one level at a time, since no whole path names the deepest.
class DeepDirectory {
 public:
  explicit DeepDirectory(const fs::path& top) : top_(top) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    path_ = top.string();
    for (int level = 0; level < kLevels; ++level) {
      mkdirat(fd, kName.c_str(), 0700);
      const int next = openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = next;
      path_ += "/" + kName;
    }
    close(fd);
  }
  ~DeepDirectory() { Remove(open(top_.c_str(), O_RDONLY | O_DIRECTORY), 0); }
  const std::string& Path() const { return path_; }

 private:
  static void Remove(int fd, int level) {
    if (level < kLevels) {
      Remove(openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY), level + 1);
      unlinkat(fd, kName.c_str(), AT_REMOVEDIR);
    }
    close(fd);
  }
  static constexpr int kLevels = 20;
  inline static const std::string kName = std::string(250, 'd');
  fs::path top_;
  std::string path_;
};

TEST_F(PosixFileSystemTest, ANameTooLongForTheHostIsABadFileName) {
  DeepDirectory deep(dir);
  PosixFileSystem inDeep(deep.Path());
  FileChannel slot(inDeep);
  EXPECT_EQ(ErrorOf([&] { slot.OpenForWriting("x", ".lpi"); }), kBadFileName);
  EXPECT_EQ(ErrorOf([&] { slot.OpenForReading("x", ".lpi"); }), kBadFileName);
}

TEST_F(PosixFileSystemTest, ListsEntriesWithWhatTheyAre) {
  WriteBytes(dir / "home.lp1", "");
  fs::create_directory(dir / "OLD");
  fs::create_symlink(dir / "home.lp1", dir / "LINK.LP1");
  fs::create_symlink(dir / "gone", dir / "DANGLING.LP1");
  mkfifo((dir / "PIPE.LP1").c_str(), 0600);
  WriteBytes(dir / "caf\xC3\xA9.lp1", "");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(files.List(files.CurrentDirectory(), entries), FileFailure::kNone);
  std::map<std::string, std::pair<bool, bool>> kinds;  // name: regular file, directory
  for (const DirectoryEntry& entry : entries) kinds[entry.name] = {entry.isRegularFile, entry.isDirectory};
  const std::map<std::string, std::pair<bool, bool>> expected = {
      {"home.lp1", {true, false}},      {"OLD", {false, true}},      {"LINK.LP1", {true, false}},
      {"DANGLING.LP1", {false, false}}, {"PIPE.LP1", {false, false}}, {"caf\x82.lp1", {true, false}}};
  EXPECT_EQ(kinds, expected);
}

TEST_F(PosixFileSystemTest, AMissingDirectoryListsAsPathNotFound) {
  std::vector<DirectoryEntry> entries;
  DosPath missing = files.CurrentDirectory();
  missing.push_back("NODIR");
  EXPECT_EQ(files.List(missing, entries), FileFailure::kPathNotFound);
  std::uint64_t bytes = 0;
  EXPECT_EQ(files.FreeSpace(files.CurrentDirectory(), bytes), FileFailure::kNone);
  EXPECT_GT(bytes, 0u);
}

TEST_F(PosixFileSystemTest, TheListingShowsTheHostDirectory) {
  WriteBytes(dir / "home.lp1", "");
  testing::FakeHost host(files);
  Console console(host.host);
  console.screen.PlaceCursor(4, 1);
  DirectoryListing(console, "*.lp1");
  std::string line = "C:" + dir.string();
  std::replace(line.begin(), line.end(), '/', '\\');
  EXPECT_EQ(testing::RowText(console.screen, 4, 1, static_cast<int>(line.size())), line);
  EXPECT_EQ(testing::RowText(console.screen, 5, 1, 18), "HOME    .LP1      ");
  EXPECT_NE(testing::RowText(console.screen, 6).find(" Bytes free"), std::string::npos);
}

}  // namespace
}  // namespace korvan
