// The new list's last step: a list that another program makes under the
// name between the last look and the rename is kept, never replaced.

#include "host/files/new_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/files/posix_file_system.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

TEST(NewListFile, AListMadeJustBeforeTheRenameIsKept) {
  TemporaryDirectory directory;
  PosixFileSystem files(directory.path().string());
  DosPath path = files.CurrentDirectory();
  path.push_back("SMITH.LPI");
  NewListFile list(files, path, false);
  list.Create();
  list.WriteLine("Ann Lee");
  list.SetBeforeRename([&] { WriteBytes(directory.path() / "SMITH.LPI", "\"another's\"\r\n"); });
  try {
    list.Commit();
    ADD_FAILURE() << "the list made meanwhile was replaced";
  } catch (const ListNotWritten& failure) {
    EXPECT_EQ(failure.why, ListNotWritten::Why::kAppeared);
  }
  EXPECT_EQ(ReadBytes(directory.path() / "SMITH.LPI"), "\"another's\"\r\n");
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory.path())) ++names;
  EXPECT_EQ(names, 1u) << "the hidden file was left";
}

}  // namespace
}  // namespace korvan::testing
