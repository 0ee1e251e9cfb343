// Files made under a hidden name and put under their own only once whole:
// a new hidden file never takes over one that is there, and the rename
// never replaces a file made meanwhile.

#include "host/files/hidden_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

struct HiddenCase {
  const char* name;
  std::vector<std::string> there;  // the names taken before, each holding "old"
  int tries;
  std::string made;  // empty when none could be made
  int error;
  const char* folder = "";  // of the names, in the directory
};

void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

class MakeHiddenFileTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(MakeHiddenFileTest, TakesTheFirstNameNoFileHolds) {
  const HiddenCase& c = GetParam();
  TemporaryDirectory directory;
  for (const std::string& name : c.there) {
    if (name.ends_with("/")) {
      fs::create_directory(directory.path() / name);
    } else if (name.starts_with("@")) {
      fs::create_symlink(directory.path() / "target", directory.path() / name.substr(1));
    } else {
      WriteBytes(directory.path() / name, "old");
    }
  }
  const auto nameOf = [&](unsigned n) { return (directory.path() / c.folder / (".part-" + std::to_string(n))).string(); };
  std::string made;
  int error = -1;
  const int fd = MakeHiddenFile(nameOf, made, error, c.tries);
  EXPECT_EQ(error, c.error);
  if (c.made.empty()) {
    EXPECT_EQ(fd, -1);
  } else {
    ASSERT_GE(fd, 0);
    EXPECT_EQ(made, (directory.path() / c.made).string());
    ASSERT_EQ(write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(ReadBytes(made), "new");
  }
  // Nothing that was there is touched; a link's target is not made.
  for (const std::string& name : c.there) {
    if (!name.ends_with("/") && !name.starts_with("@")) {
      EXPECT_EQ(ReadBytes(directory.path() / name), "old") << name;
    }
  }
  EXPECT_FALSE(fs::exists(directory.path() / "target"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakeHiddenFileTest,
    ::testing::Values(HiddenCase{"TheFirstName", {}, 100, ".part-0", 0},
                      HiddenCase{"PastAFileThere", {".part-0"}, 100, ".part-1", 0},
                      HiddenCase{"PastAFolderAndALinkToNothing", {".part-0/", "@.part-1", ".part-2"}, 100, ".part-3", 0},
                      HiddenCase{"EveryTryTaken", {".part-0", ".part-1"}, 2, "", EEXIST},
                      HiddenCase{"AFolderNotThere", {}, 100, "", ENOENT, "gone"}),
    [](const auto& one) { return std::string(one.param.name); });

TEST(RenameWithoutReplacingTest, PutsTheFileInPlaceOnlyWhereNoneIs) {
  TemporaryDirectory directory;
  const std::string from = (directory.path() / ".part-0").string();
  const std::string to = (directory.path() / "SMITH.LPI").string();
  WriteBytes(from, "new");
  WriteBytes(to, "made meanwhile");
  EXPECT_EQ(RenameWithoutReplacing(from, to), EEXIST);
  EXPECT_EQ(ReadBytes(to), "made meanwhile");
  EXPECT_EQ(ReadBytes(from), "new");
  fs::remove(to);
  EXPECT_EQ(RenameWithoutReplacing(from, to), 0);
  EXPECT_EQ(ReadBytes(to), "new");
  EXPECT_FALSE(fs::exists(from));
}

}  // namespace
}  // namespace korvan::testing
