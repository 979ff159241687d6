/*
 * Tests VaultFileAccess layered over the Win32 platform file access. After unlocking with the test
 * keys, it writes files through the vault and reads them back by absolute and case-changed paths.
 * It also checks listings that use wildcards and the working directory, and inspects the raw
 * folder directly. Finally it locks the vault and reopens it with a second instance.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "system/codepage.h"
#include "system/file_access.h"
#include "system/progress.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/vault_files.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

using Names = std::vector<std::string>;

// On the Win32 files: full paths with a drive, the listing of FindFirstFile with its "."
// and "..", and names that differ only in letter case reaching one file.
TEST(VaultOnWin32Files, PathsListingsAndTheNextStart) {
  ScratchFolder folder;
  FileAccess& platform = SystemFileAccess();
  ASSERT_TRUE(platform.CreateFolder("Data"));
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  VaultFileAccess vault(platform, "Data");
  ASSERT_TRUE(vault.Unlock(keys, progress).ok());
  // The name is built with Cp936 so that a non-ASCII codepage name also passes through the vault.
  const std::string diary = Cp936("日记") + ".dpg";
  ASSERT_TRUE(WriteWholeFile(vault, "Data\\" + diary, "diary").ok());
  ASSERT_TRUE(vault.CreateFolder("Data\\History"));
  // Forward slashes are accepted here as well as backslashes.
  ASSERT_TRUE(SaveReplacing(vault, "Data/History/Index.dat", "index").ok());

  // The absolute path with a different letter case must reach the same file as the relative
  // "Data".
  const std::string full = folder.Path() + "\\DATA\\";
  EXPECT_EQ(ReadWholeFile(vault, full + diary), "diary");
  EXPECT_EQ(ReadWholeFile(vault, "data\\history\\INDEX.DAT"), "index");
  // The expected listing puts "..\\" and ".\\" first, and folders carry a trailing backslash.
  EXPECT_EQ(ListedNames(vault, "Data\\*"), (Names{"..\\", ".\\", "History\\", diary}));
  EXPECT_EQ(ListedNames(vault, full + "*.dpg"), (Names{diary}));
  EXPECT_EQ(ListedNames(vault, "Data\\History\\*.*"), (Names{"..\\", ".\\", "Index.dat"}));
  ASSERT_TRUE(vault.SetWorkingDirectory("Data"));
  // With the working directory set to Data, the relative pattern resolves inside Data.
  EXPECT_EQ(ListedNames(vault, "*.dpg"), (Names{diary}));
  ASSERT_TRUE(vault.SetWorkingDirectory(folder.Path()));

  // Listing the platform directly shows the stored names, which end in .fvs or .fvn rather than
  // the plain names.
  for (const FolderItem& item : platform.List("Data\\*")) {
    if (item.name == "." || item.name == "..") continue;
    EXPECT_TRUE(item.name.ends_with(".fvs") || item.name.ends_with(".fvn")) << item.name;
  }
  vault.Lock();
  // Once locked, the vault refuses to open files and returns ERROR_ACCESS_DENIED.
  FileResult<std::unique_ptr<File>> denied = vault.OpenForReading("Data\\" + diary, ReadSharing::ReadersOnly);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error().code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));

  // A new instance unlocked with the same keys sees the same tree, so the contents persist on
  // disk.
  VaultFileAccess next(platform, "Data");
  ASSERT_TRUE(next.Unlock(keys, progress).ok());
  EXPECT_EQ(ListedTree(next, "Data"), (Names{"Data\\History\\", "Data\\History\\Index.dat", "Data\\" + diary}));
  EXPECT_EQ(ReadWholeFile(next, "Data\\" + diary), "diary");
}

}  // namespace
}  // namespace folvane
