// Drive C: on the real file system, in a temporary directory: names found
// without regard to case, new files under upper-case names, and the faults
// the host can really make.

#include "host/files/posix_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "console/end_report.h"
#include "console/run_time_error.h"
#include "files/directory_listing.h"
#include "files/file_channel.h"
#include "host/process/signals.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"
#include "tests/support/real_files.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::MakeNonFile;
using testing::NonFile;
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

// The directory the program stands in is removed, and one is made again
// under its name: the new one is another directory, and nothing of the
// program's may land there, nor anywhere else.
TEST_F(PosixFileSystemTest, ARemovedCurrentDirectoryMakesNothingAnywhere) {
  fs::create_directory(dir / "gone");
  PosixFileSystem inGone((dir / "gone").string());
  FileChannel slot(inGone);
  const DosPath before = inGone.CurrentDirectory();
  fs::remove(dir / "gone");
  fs::create_directory(dir / "gone");

  EXPECT_EQ(ErrorOf([&] { slot.OpenForWriting("list", ".lpi"); }), kPathNotFound);
  EXPECT_EQ(inGone.FailureReason(), (dir / "gone" / "LIST.LPI").string() + ": No such file or directory");
  // It holds no file to read either: the path, not the file, is missing.
  EXPECT_EQ(ErrorOf([&] { slot.OpenForReading("list", ".lpi"); }), kPathNotFound);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(inGone.List(inGone.CurrentDirectory(), entries), FileFailure::kNone);
  EXPECT_TRUE(entries.empty());
  std::uint64_t free = 0;
  EXPECT_EQ(inGone.FreeSpace(inGone.CurrentDirectory(), free), FileFailure::kNone);
  // Shown by the name it had: the host knows no other.
  EXPECT_EQ(inGone.CurrentDirectory(), before);
  EXPECT_TRUE(fs::is_empty(dir / "gone"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"gone"});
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

TEST_F(PosixFileSystemTest, AFileAtTheSizeLimitIsCutBackToItsLastWholeLine) {
  testing::FileSizeLimit limit;
  channel.OpenForWriting("full", ".lpi");
  limit.Lower(11 + 5);  // the first line and five bytes of the second
  channel.WriteQuotedLine("Ann Lee");
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine("4 Elm Road"); }), kDiskFull);
  EXPECT_FALSE(channel.IsOpen());
  limit.Lift();
  EXPECT_EQ(ReadBytes(dir / "FULL.LPI"), "\"Ann Lee\"\r\n");
  channel.OpenForReading("full", ".lpi");  // the slot is free again
}

TEST_F(PosixFileSystemTest, TheLimitMetAtALineEndLeavesTheLinesWhole) {
  testing::FileSizeLimit limit;
  channel.OpenForWriting("full", ".lpi");
  limit.Lower(11);
  channel.WriteQuotedLine("Ann Lee");
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine(""); }), kDiskFull);
  limit.Lift();
  EXPECT_EQ(ReadBytes(dir / "FULL.LPI"), "\"Ann Lee\"\r\n");
}

// What may stand in a label file's place and is no file: each is refused at
// once, for reading and for writing, and left as it was. An open that waits
// (a FIFO with nobody at its other end) is cut by the alarm: the test fails.
struct NotAFile {
  const char* name;
  NonFile stand;
};
void PrintTo(const NotAFile& c, std::ostream* out) { *out << c.name; }

class NotARegularFile : public PosixFileSystemTest, public ::testing::WithParamInterface<NotAFile> {
 protected:
  void SetUp() override {
    const fs::path place = dir / "ODD.LPI";
    other_ = MakeNonFile(GetParam().stand, place);
    before_ = fs::symlink_status(place).type();
    alarm(20);
  }
  void TearDown() override {
    alarm(0);
    if (other_ >= 0) close(other_);
    EXPECT_EQ(fs::symlink_status(dir / "ODD.LPI").type(), before_) << "changed in its place";
  }
  int other_ = -1;
  fs::file_type before_ = fs::file_type::none;
};

TEST_P(NotARegularFile, IsRefusedAtOnceForReadingAndWriting) {
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("odd", ".lpi"); }), kPathFileAccessError);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("odd", ".lpi"); }), kPathFileAccessError);
  EXPECT_FALSE(channel.IsOpen());
  if (GetParam().stand == NonFile::kFifoWithWriter) {
    char bytes[8];
    EXPECT_EQ(read(other_, bytes, sizeof bytes), 5) << "what the FIFO held was taken";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, NotARegularFile,
                         ::testing::Values(NotAFile{"FifoAlone", NonFile::kFifo},
                                           NotAFile{"FifoWithAReader", NonFile::kFifoWithReader},
                                           NotAFile{"FifoWithAWriter", NonFile::kFifoWithWriter},
                                           NotAFile{"LinkToDevZero", NonFile::kLinkToDevZero},
                                           NotAFile{"Socket", NonFile::kSocket},
                                           NotAFile{"LinkToADirectory", NonFile::kLinkToDirectory}),
                         [](const auto& place) { return std::string(place.param.name); });

// Another run of the program writing the same list holds its lock; this
// one must neither empty the file nor write it.
TEST_F(PosixFileSystemTest, AFileAnotherWriterHoldsIsPermissionDeniedAndLeftAsItIs) {
  WriteBytes(dir / "SMITH.LPI", "\"Ann Lee\"\r\n");
  PosixFileSystem otherRun{dir.string()};
  FileChannel other(otherRun);
  other.OpenForWriting("smith", ".lpi");
  other.WriteQuotedLine("Bo Ek");
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("smith", ".lpi"); }), kPermissionDenied);
  EXPECT_FALSE(channel.IsOpen());
  other.WriteQuotedLine("PO Box 7");
  other.CloseChannel();
  EXPECT_EQ(ReadBytes(dir / "SMITH.LPI"), "\"Bo Ek\"\r\n\"PO Box 7\"\r\n");
  // Closed, the file is free for the next writer.
  channel.OpenForWriting("smith", ".lpi");
  channel.CloseChannel();
  EXPECT_EQ(ReadBytes(dir / "SMITH.LPI"), "");
}

TEST_F(PosixFileSystemTest, AFileOpenForWritingIsLockedUntilClosed) {
  channel.OpenForWriting("smith", ".lpi");
  const int probe = open((dir / "SMITH.LPI").c_str(), O_RDONLY);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "not locked while open";
  channel.CloseChannel();
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "still locked after closing";
  close(probe);
  // Reading takes no lock: a list can be printed while another run holds it.
  channel.OpenForReading("smith", ".lpi");
  const int writer = open((dir / "SMITH.LPI").c_str(), O_RDONLY);
  EXPECT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
  close(writer);
}

// A read made once the program has been asked to end ends it, so that no
// file, however large, holds the end up. In a child: the request stays.
TEST_F(PosixFileSystemTest, AReadAfterATerminationRequestEndsTheProgram) {
  WriteBytes(dir / "BIG.LPI", std::string(1 << 20, ' '));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        channel.OpenForReading("big", ".lpi");
        kill(getpid(), SIGUSR1);
        int status = 0;
        try {
          channel.ReadField();
        } catch (const ProgramEnd& end) {
          status = end.exitStatus;
        }
        std::_Exit(status == 128 + SIGUSR1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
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
