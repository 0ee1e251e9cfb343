// The directory listing on the screen, over a file system in memory.

#include "files/directory_listing.h"

#include <gtest/gtest.h>

#include "console/directory_layout.h"
#include "tests/files/memory_file_system.h"
#include "tests/support/fake_host.h"
#include "tests/support/raised_error.h"

namespace korvan {
namespace {

using testing::MemoryFileSystem;
using testing::RowText;

DirectoryEntry File(const char* name) { return DirectoryEntry{name, false, true}; }
DirectoryEntry Directory(const char* name) { return DirectoryEntry{name, true, false}; }

class DirectoryListingTest : public ::testing::Test {
 protected:
  DirectoryListingTest() {
    files.freeBytes = 123456;
    screen.PlaceCursor(4, 1);
  }

  // The listing from row 4, and the error it raised (0 for none).
  int List(const Text& pattern) {
    return testing::ErrorOf([&] { DirectoryListing(console, pattern); });
  }

  std::string Row(int row) { return RowText(screen, row); }
  static std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

  MemoryFileSystem files;
  testing::FakeHost host{files};
  Console console{host.host};
  TextScreen& screen = console.screen;
};

TEST_F(DirectoryListingTest, OneMatch) {
  files.entries = {File("HOME.LP1"), File("NOTES.TXT")};
  ASSERT_EQ(List("*.lp1"), 0);
  EXPECT_EQ(Row(4), Padded("C:\\LABELS"));
  EXPECT_EQ(Row(5), Padded("HOME    .LP1      "));
  EXPECT_EQ(Row(6), Padded(" 123456 Bytes free"));
  EXPECT_EQ(screen.Row(), 7);
  EXPECT_EQ(screen.Column(), 1);
}

TEST_F(DirectoryListingTest, FourMatchesFillARowAndLeaveAnEmptyOne) {
  files.entries = {File("HOME.LP1"), File("OFFICE.LP1"), File("AUNT.LP1"), File("BOB.LP1")};
  ASSERT_EQ(List("*.lp1"), 0);
  EXPECT_EQ(Row(5), Padded("HOME    .LP1      OFFICE  .LP1      AUNT    .LP1      BOB     .LP1      "));
  EXPECT_EQ(Row(6), Padded(""));
  EXPECT_EQ(Row(7), Padded(" 123456 Bytes free"));
  EXPECT_EQ(screen.Row(), 8);
}

TEST_F(DirectoryListingTest, FiveMatchesInTheHostsOrder) {
  files.entries = {File("HOME.LP1"), File("OFFICE.LP1"), File("AUNT.LP1"), File("BOB.LP1"), File("SMITH.LP1")};
  ASSERT_EQ(List("*.lp1"), 0);
  EXPECT_EQ(Row(5), Padded("HOME    .LP1      OFFICE  .LP1      AUNT    .LP1      BOB     .LP1      "));
  EXPECT_EQ(Row(6), Padded("SMITH   .LP1      "));
  EXPECT_EQ(Row(7), Padded(" 123456 Bytes free"));
  EXPECT_EQ(screen.Row(), 8);
  EXPECT_EQ(screen.Column(), 1);
}

TEST_F(DirectoryListingTest, NoMatchLeavesOnlyTheDirectoryLine) {
  files.entries = {File("HOME.LPI")};
  EXPECT_EQ(List("*.lp1"), kFileNotFound);
  EXPECT_EQ(Row(4), Padded("C:\\LABELS"));
  EXPECT_EQ(Row(5), Padded(""));
  EXPECT_EQ(screen.Row(), 5);
  EXPECT_EQ(screen.Column(), 1);
}

TEST_F(DirectoryListingTest, AMissingDirectoryMatchesNothing) {
  files.listFailure = FileFailure::kPathNotFound;
  EXPECT_EQ(List("sub\\*.lp1"), kFileNotFound);
  EXPECT_EQ(Row(4), Padded("C:\\LABELS"));
}

TEST_F(DirectoryListingTest, ShowsDirectoriesAndNamesWithoutExtension) {
  files.entries = {Directory("OLD.LP1"), File("README"), Directory("ARCHIVE")};
  ASSERT_EQ(List("*.*"), 0);
  EXPECT_EQ(Row(5), Padded("OLD     .LP1<DIR> README            ARCHIVE     <DIR> "));
}

TEST_F(DirectoryListingTest, ShowsHostNamesInUpperCaseWhateverThePatternsCase) {
  files.entries = {File("smith.lp1"), File("Home.Lp1")};
  ASSERT_EQ(List("*.lp1"), 0);
  const std::string lower = Row(5);
  screen.PlaceCursor(4, 1);
  ASSERT_EQ(List("*.LP1"), 0);
  EXPECT_EQ(Row(5), lower);
  EXPECT_EQ(lower, Padded("SMITH   .LP1      HOME    .LP1      "));
}

TEST_F(DirectoryListingTest, LeavesOutHiddenOddAndLongNames) {
  DirectoryEntry device{"PRINTER.LP1", false, false};
  files.entries = {File(".HIDDEN.LP1"), device,          File("TOOLONGNAME.LP1"), File("A.B.LP1"),
                   File("SEMI;.LP1"),   File("KEPT.LP1")};
  ASSERT_EQ(List("*.lp1"), 0);
  EXPECT_EQ(Row(5), Padded("KEPT    .LP1      "));
}

TEST_F(DirectoryListingTest, ShowsTheRootAndTheFreeSpaceInFull) {
  files.current = {};
  files.entries = {File("A.LP1")};
  files.freeBytes = 5'000'000'000ULL;
  ASSERT_EQ(List("*.lp1"), 0);
  EXPECT_EQ(Row(4), Padded("C:\\"));
  EXPECT_EQ(Row(6), Padded(" 5000000000 Bytes free"));
}

TEST_F(DirectoryListingTest, ListsTheNamedDirectoryUnderTheCurrentOnesLine) {
  files.entries = {File("A.LP1")};
  ASSERT_EQ(List("\\other\\*.lp1"), 0);
  EXPECT_EQ(Row(4), Padded("C:\\LABELS"));
  EXPECT_EQ(files.calls, (std::vector<std::string>{"list C:\\OTHER", "free space C:\\OTHER"}));
}

TEST_F(DirectoryListingTest, ARefusedPatternWritesNothing) {
  EXPECT_EQ(List("a\"*.lp1"), kBadFileName);
  EXPECT_EQ(List("b:*.lp1"), kDeviceUnavailable);
  EXPECT_EQ(Row(4), Padded(""));
  EXPECT_TRUE(files.calls.empty());
}

TEST_F(DirectoryListingTest, DiskFaultsKeepWhatWasWritten) {
  files.listFailure = FileFailure::kNoMedium;
  EXPECT_EQ(List("*.lp1"), kDiskNotReady);
  EXPECT_EQ(Row(4), Padded("C:\\LABELS"));
  files.listFailure = FileFailure::kWrongMedium;
  EXPECT_EQ(List("*.lp1"), kDiskMediaError);
  files.listFailure = FileFailure::kNone;
  files.entries = {File("A.LP1")};
  files.freeSpaceFailure = FileFailure::kIoError;
  screen.PlaceCursor(4, 1);
  EXPECT_EQ(List("*.lp1"), kDeviceIoError);
  EXPECT_EQ(Row(5), Padded("A       .LP1      "));
  EXPECT_EQ(Row(6), Padded(""));
}

TEST(DirectoryLayout, EntriesScrollTheRegion) {
  // Eight rows of entries from row 20 push the top rows off a region of 1-24.
  TextScreen screen;
  screen.PlaceCursor(20, 1);
  std::vector<ListedEntry> entries(32, ListedEntry{"X.LP1", false});
  WriteEntryRows(screen, entries);
  // The last row of entries, the row its end left empty, the cursor's row.
  EXPECT_EQ(screen.Row(), 24);
  EXPECT_EQ(testing::RowText(screen, 22, 55, 18), "X       .LP1      ");
  EXPECT_EQ(testing::RowText(screen, 23), std::string(80, ' '));
  EXPECT_EQ(testing::RowText(screen, 24), std::string(80, ' '));
  EXPECT_EQ(testing::RowText(screen, 15, 1, 18), "X       .LP1      ");
}

}  // namespace
}  // namespace korvan
