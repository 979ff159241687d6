/*
 * Tests VaultFileAccess through what its callers see and what the platform holds on disk. A
 * fixture gives each test its own program folder with an encrypted, empty Data, and helpers
 * decrypt the index copies with the test keys to show which names have reached the disk. Many
 * tests open a fresh vault on the same disk to stand for the next start. Forwarding doubles wrap
 * the platform to leave second names in the bin, to signal a replace, or to end all writing after
 * a counted step. With them the tests check recycling, a save waiting at the data-write gate,
 * faults and crashes against what a plain archive would show.
 */
#include "vault/vault_file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system/codepage.h"
#include "system/data_write_gate.h"
#include "system/progress.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/memory_files.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"
#include "tests/support/vault_files.h"
#include "vault/names_index.h"
#include "vault/sealed_file.h"

namespace folvane {
namespace {

using Names = std::vector<std::string>;

// True only for a leaf of exactly 36 characters: 32 lowercase hexadecimal digits and then ".fvs"
// (32 + 4 = 36). An uppercase digit or any other length fails, so a plain name that merely ends in
// ".fvs" is not taken for a sealed one.
bool IsSealedName(const std::string& name) {
  if (name.size() != 36 || !name.ends_with(".fvs")) return false;
  return std::all_of(name.begin(), name.begin() + 32,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Takes what follows the last separator of either kind. When there is none, find_last_of gives
// npos, npos + 1 wraps to 0, and the whole path is the leaf, as with "Names.fvn".
std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Each test in a program folder of its own, on the real files (the listing and the
// working directory as the platform has them), with an encrypted, empty Data.
class VaultFileAccessTest : public testing::Test {
 protected:
  // mkdir fails when Data already exists, so each test must start without one. The vault was built
  // for the relative "Data", and unlocking that empty folder must succeed, which leaves an
  // encrypted archive with no names.
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    ASSERT_TRUE(vault_.Unlock(keys_, progress_).ok());
  }

  // The path goes into the failure message because a test writes several.
  void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(vault_, path, bytes).ok()) << path;
  }
  // A vault that starts afresh on what is on the disk now, as at the next start.
  std::unique_ptr<VaultFileAccess> Reopened() {
    // A vault of its own over the same platform and keys, so nothing it knows comes from vault_'s
    // memory, only from the disk. Names that vault_ has not yet written to an index copy, such as
    // a removal or a deferred name, can be missing here. EXPECT rather than ASSERT, since the
    // function returns a value.
    auto fresh = std::make_unique<VaultFileAccess>(platform_, "Data");
    EXPECT_TRUE(fresh->Unlock(keys_, progress_).ok());
    return fresh;
  }
  // The index copy as the vault wrote it, decrypted.
  std::optional<NamesIndex> IndexCopy(const char* name) {
    // Reads a copy through the platform, around the vault, with the test's keys. A copy that is
    // missing, fails to open as sealed or fails to read gives none, so a damaged copy counts as
    // absent.
    FileResult<std::unique_ptr<File>> opened =
        platform_.OpenForReading(std::string("Data\\") + name, ReadSharing::ReadersAndWriters);
    if (!opened.ok()) return std::nullopt;
    FileResult<std::unique_ptr<File>> sealed = OpenSealed(std::move(opened.value()), keys_);
    if (!sealed.ok()) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(sealed.value()->Size().value()), '\0');
    if (!sealed.value()->Read(0, bytes.data(), bytes.size()).ok()) return std::nullopt;
    return DecodeNamesIndex(bytes);
  }
  Names IndexedNames() {
    std::optional<NamesIndex> first = IndexCopy(kNamesIndexName);
    std::optional<NamesIndex> second = IndexCopy(kSecondNamesIndexName);
    // The copy with the higher sequence wins, else the one that is there, else none. A first copy
    // at 7 and a second at 6 gives the first; equal sequences give the second; neither gives an
    // empty list.
    const NamesIndex* newest = first && (!second || first->sequence > second->sequence) ? &*first
                               : second                                                 ? &*second
                                                                                        : nullptr;
    Names names;
    if (newest) {
      // Entries are named relative to the archive's folder, and folders have no trailing
      // separator, as in "History" and "History\\b". Sorting keeps the result independent of the
      // order the index keeps.
      for (const NamesIndexEntry& entry : newest->entries) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Members are built in declaration order: the program folder before anything touches the disk,
  // and platform_ before the vault that refers to it. They are torn down in reverse, so vault_
  // goes before the folder.
  NativeProgramFolder folder_{"vault"};
  SlashFileAccess platform_;
  DataKeys keys_ = TestVaultKeys();
  NoProgress progress_;
  // Plain when built; SetUp unlocks it, so each test starts encrypted.
  VaultFileAccess vault_{platform_, "Data"};
};

// Separators of either kind, doubled or trailing, any letter case, and a full-path prefix all name
// one plain path. So each spelling must find the same sealed leaf and read the same bytes.
TEST_F(VaultFileAccessTest, EverySpellingOfAPathInsideReachesOneSealedFile) {
  Write("Data\\Alpha.dpg", "alpha");
  const std::string full = folder_.Path();
  const std::string spellings[] = {
      "Data\\Alpha.dpg",   "Data/Alpha.dpg",         "data\\ALPHA.DPG",
      "DATA/alpha.dpg",    full + "/Data/Alpha.dpg", full + "\\DATA\\alpha.Dpg",
      "Data\\\\Alpha.dpg", "Data/Alpha.dpg/",        full + "//Data/Alpha.dpg",
  };
  const std::optional<std::string> physical = vault_.PhysicalPathOf("Data\\Alpha.dpg");
  ASSERT_TRUE(physical);
  EXPECT_TRUE(IsSealedName(LeafOf(*physical))) << *physical;
  for (const std::string& path : spellings) {
    std::optional<std::string> found = vault_.PhysicalPathOf(path);
    ASSERT_TRUE(found) << path;
    // The leaf is the name made from the plain path, so comparing it alone shows which sealed file
    // each spelling reaches.
    EXPECT_EQ(LeafOf(*found), LeafOf(*physical)) << path;
    EXPECT_EQ(ReadWholeFile(vault_, path), "alpha") << path;
  }
  // Names that merely begin with "Data" are other folders. "Data" and "Data\\" name the archive's
  // folder itself, not a file inside it, so they have no sealed name either.
  for (const char* outside :
       {"Tmp\\Alpha.dpg", "Database\\Alpha.dpg", "Datax\\y", "Data", "Data\\", "Settings.txt", "Alpha.dpg"}) {
    EXPECT_FALSE(vault_.PhysicalPathOf(outside)) << outside;
  }
  // An absolute path ending in Data but under another root is outside; only the program folder's
  // own full path counts.
  EXPECT_FALSE(vault_.PhysicalPathOf("/elsewhere/Data/Alpha.dpg"));
}

// Written through the vault, yet found on disk as the same bytes under their own names.
// FilesOnDisk spells the subfolder with a forward slash.
TEST_F(VaultFileAccessTest, PathsOutsideTheFolderStayPlain) {
  ASSERT_EQ(mkdir("Tmp", 0777), 0);
  Write("Settings.txt", "plain settings");
  Write("Tmp\\copy.txt", "plain copy");
  EXPECT_EQ(FilesOnDisk(".")["Settings.txt"], "plain settings");
  EXPECT_EQ(FilesOnDisk(".")["Tmp/copy.txt"], "plain copy");
}

// Checks the disk byte by byte. Data may hold only sealed leaves and the two index copies, and no
// file may contain the contents, the file's name, the folder's name or any fragment of them. The
// reopened read shows that the folder and the file name come back from the sealed index at the
// next start.
TEST_F(VaultFileAccessTest, NeitherContentsNorNamesReachTheDisk) {
  const std::string name = Cp936("日记本") + "Secret.dpg";
  const std::string contents = "the contents of a diary, " + Cp936("今天很好");
  Write("Data\\" + name, contents);
  ASSERT_TRUE(vault_.CreateFolder("Data\\Hidden"));
  Write("Data\\Hidden\\inner.txt", contents);
  for (const auto& [path, bytes] : FilesOnDisk("Data")) {
    EXPECT_TRUE(IsSealedName(path) || path == kNamesIndexName || path == kSecondNamesIndexName) << path;
    for (const std::string& secret :
         {contents, name, std::string("Secret"), std::string("Hidden"), std::string("inner"), Cp936("日记本")}) {
      // The secret is converted only to make the failure message readable.
      EXPECT_EQ(bytes.find(secret), std::string::npos) << path << " holds " << Utf8FromCp936(secret);
    }
  }
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\" + name), contents);
  EXPECT_EQ(ReadWholeFile(*Reopened(), "Data\\Hidden\\inner.txt"), contents);
}

// Each pattern's names are expected in byte order, so uppercase sorts before lowercase and ".\\"
// and "..\\" come first. "*" and "*.*" both give everything, with folders ending in a backslash,
// and matching ignores letter case.
TEST_F(VaultFileAccessTest, ListingsFollowTheWildcardsOfWindows) {
  Write("Data\\Alpha.dpg", "a");
  Write("Data\\beta.DPG", "b");
  Write("Data\\gamma.txt", "c");
  ASSERT_TRUE(vault_.CreateFolder("Data\\History"));
  ASSERT_TRUE(vault_.CreateFolder("Data\\History\\Blobs"));
  Write("Data\\History\\Blobs\\ab", "blob");
  // What is in the physical folder besides the sealed files is never listed: the key
  // header, and a plain container put there by hand.
  ASSERT_TRUE(WriteWholeFile(platform_, "Data\\Key.fvk", "key").ok());
  ASSERT_TRUE(WriteWholeFile(platform_, "Data\\plain.dpg", "DPG2").ok());
  const std::string full = folder_.Path();
  struct Case {
    std::string pattern;
    Names listed;
  };
  // Physical names are never listed, so "*.fvs" and "Key*" find nothing, and plain.dpg appears in
  // no case. A folder known to the index lists its own entries, an unknown folder gives nothing,
  // and a pattern without a wildcard that names the archive's folder lists that folder with a
  // trailing separator.
  const Case cases[] = {
      {"Data\\*", {"..\\", ".\\", "Alpha.dpg", "History\\", "beta.DPG", "gamma.txt"}},
      {"Data\\*.*", {"..\\", ".\\", "Alpha.dpg", "History\\", "beta.DPG", "gamma.txt"}},
      {"Data\\*.dpg", {"Alpha.dpg", "beta.DPG"}},
      {"Data/*.DPG", {"Alpha.dpg", "beta.DPG"}},
      {"Data\\?eta.dpg", {"beta.DPG"}},
      {"Data\\alpha.dpg", {"Alpha.dpg"}},
      {"Data\\*.fvs", {}},
      {"Data\\Key*", {}},
      {"Data\\History\\*", {"..\\", ".\\", "Blobs\\"}},
      {"Data\\history\\blobs\\*", {"..\\", ".\\", "ab"}},
      {"Data\\Nothing\\*", {}},
      {full + "/Data/*.dpg", {"Alpha.dpg", "beta.DPG"}},
      {"Data", {"Data\\"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListedNames(vault_, c.pattern), c.listed) << c.pattern;

  // The catalogue lists from inside the folder.
  ASSERT_TRUE(vault_.SetWorkingDirectory("Data"));
  // With the working directory inside the archive, relative patterns and paths resolve into it.
  // History cannot become the working directory, since it exists only in the index and not on the
  // platform. The full path of the program folder restores the start.
  EXPECT_EQ(ListedNames(vault_, "*.dpg"), (Names{"Alpha.dpg", "beta.DPG"}));
  EXPECT_EQ(ReadWholeFile(vault_, "beta.dpg"), "b");
  EXPECT_FALSE(vault_.SetWorkingDirectory("History"));
  ASSERT_TRUE(vault_.SetWorkingDirectory(full));
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"Alpha.dpg", "beta.DPG"}));
}

// Each write under another letter case reaches the one sealed file and makes its spelling the
// listed one. The lock writes that spelling, so the next unlock lists "alpha.DPG" as well.
TEST_F(VaultFileAccessTest, TheSpellingLastGivenIsListed) {
  Write("Data\\Alpha.dpg", "1");
  Write("Data\\ALPHA.dpg", "2");
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"ALPHA.dpg"}));
  ASSERT_TRUE(SaveReplacing(vault_, "Data\\alpha.DPG", "3").ok());
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"alpha.DPG"}));
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\Alpha.dpg"), "3");
  vault_.Lock();
  ASSERT_TRUE(vault_.Unlock(keys_, progress_).ok());
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"alpha.DPG"}));
}

// CreateFolder needs an existing parent and fails on a name already there in any letter case.
// Files can be made only in folders the index knows.
TEST_F(VaultFileAccessTest, FoldersExistOnlyInTheIndex) {
  EXPECT_FALSE(vault_.CreateFolder("Data\\A\\B")) << "no parent";
  EXPECT_FALSE(vault_.CreateForWriting("Data\\A\\f").ok()) << "no folder";
  ASSERT_TRUE(vault_.CreateFolder("Data\\A"));
  EXPECT_FALSE(vault_.CreateFolder("Data\\a")) << "there already";
  ASSERT_TRUE(vault_.CreateFolder("Data\\A\\B"));
  Write("Data\\A\\B\\f", "f");
  Write("Data\\A\\g", "g");
  EXPECT_TRUE(vault_.Exists("Data\\a\\b"));
  EXPECT_TRUE(vault_.Exists("Data\\A\\B\\F"));
  EXPECT_FALSE(vault_.Exists("Data\\A\\h"));
  // No name on disk holds a slash: folders make no physical subfolders, and every sealed file lies
  // flat in Data.
  for (const auto& [path, bytes] : FilesOnDisk("Data")) EXPECT_EQ(path.find('/'), std::string::npos) << path;

  const std::optional<std::string> physical = vault_.PhysicalPathOf("Data\\A\\B\\f");
  ASSERT_TRUE(physical);
  // A folder that still holds a file refuses removal with the platform's not-empty code. Once the
  // delete has taken the file's sealed file off the disk, the empty folder can go.
  const FileStatus notEmpty = vault_.RemoveFolder("Data\\A\\B");
  EXPECT_FALSE(notEmpty.ok());
  EXPECT_EQ(notEmpty.error().code, PlatformErrorOf(FileProblem::FolderNotEmpty).code);
  ASSERT_TRUE(vault_.Delete("Data\\A\\B\\f").ok());
  EXPECT_FALSE(platform_.Exists(*physical));
  EXPECT_TRUE(vault_.RemoveFolder("Data\\A\\B").ok());
  EXPECT_FALSE(vault_.Exists("Data\\A\\B"));

  Write("Data\\A\\C", "c");
  ASSERT_TRUE(vault_.CreateFolder("Data\\A\\D"));
  Write("Data\\A\\D\\e", "e");
  Write("Data\\keep.txt", "k");
  // RemoveTree takes the folder, its subfolder and every file under them. A reopened vault lists
  // the same single file, and the disk keeps one sealed file beside the two index copies.
  ASSERT_TRUE(vault_.RemoveTree("Data\\A").ok());
  EXPECT_EQ(ListedTree(vault_, "Data"), (Names{"Data\\keep.txt"}));
  EXPECT_EQ(FilesOnDisk("Data").size(), 3u) << "keep.txt and the two index copies";
  EXPECT_EQ(ListedTree(*Reopened(), "Data"), (Names{"Data\\keep.txt"}));
}

// The second byte of a double-byte character may be a backslash: it separates nothing,
// and a name ending in one is whole.
TEST_F(VaultFileAccessTest, SecondBytesThatLookLikeBackslashesSeparateNothing) {
  // The test's folder and file names are built from such byte pairs. The listings must show the
  // folder as one entry and the file whole, both inside and outside the folder, and again after a
  // reopen.
  const std::string folder = "\x81\x5C";
  const std::string file =
      "\x95\x5C"
      "x\x81\x5C";
  ASSERT_TRUE(vault_.CreateFolder("Data\\" + folder));
  Write("Data\\" + folder + "\\" + file, "inner");
  Write("Data\\" + file, "outer");
  EXPECT_EQ(ListedNames(vault_, "Data\\*"), (Names{"..\\", ".\\", folder + "\\", file}));
  EXPECT_EQ(ListedNames(vault_, "Data\\" + folder + "\\*"), (Names{"..\\", ".\\", file}));
  EXPECT_EQ(ListedTree(*Reopened(), "Data"),
            (Names{"Data\\" + folder + "\\", "Data\\" + folder + "\\" + file, "Data\\" + file}));
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\" + folder + "\\" + file), "inner");
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\" + file), "outer");
}

// A move onto a name that already exists in another letter case fails. Moving a file onto its own
// name with new letter case succeeds and only changes the spelling. Replace gives the target name
// the source's contents and drops the source name.
TEST_F(VaultFileAccessTest, MoveReplaceAndDeleteActOnTheSealedFiles) {
  Write("Data\\a.dpg", "a");
  Write("Data\\b.dpg", "b");
  const FileStatus onto = vault_.Move("Data\\a.dpg", "Data\\B.dpg");
  EXPECT_FALSE(onto.ok()) << "a move never replaces";
  ASSERT_TRUE(vault_.Move("Data\\b.dpg", "Data\\B.dpg").ok()) << "a change of letter case only";
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"B.dpg", "a.dpg"}));
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\b.dpg"), "b");
  ASSERT_TRUE(vault_.Move("Data\\a.dpg", "Data\\c.dpg").ok());
  EXPECT_EQ(ListedNames(vault_, "Data\\*"), (Names{"..\\", ".\\", "B.dpg", "c.dpg"}));
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\c.dpg"), "a");
  // After the move, the old name reaches nothing.
  EXPECT_FALSE(vault_.OpenForReading("Data\\a.dpg", ReadSharing::ReadersOnly).ok());
  ASSERT_TRUE(vault_.Replace("Data\\c.dpg", "Data\\b.dpg").ok());
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"b.dpg"}));
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\b.dpg"), "a");
  // A move from inside the archive to a plain path outside is refused.
  EXPECT_FALSE(vault_.Move("Data\\b.dpg", "Settings.txt").ok()) << "out of the sealed folder";
  EXPECT_FALSE(vault_.Delete("Data\\none.dpg").ok());
  ASSERT_TRUE(vault_.Delete("Data\\b.dpg").ok());
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), Names{});
  EXPECT_EQ(ListedTree(*Reopened(), "Data"), Names{});
}

// Removals reach the index with the next write, or at the lock.
TEST_F(VaultFileAccessTest, RemovalsAreWrittenLazily) {
  Write("Data\\a.dpg", "a");
  Write("Data\\b.dpg", "b");
  EXPECT_EQ(IndexedNames(), (Names{"a.dpg", "b.dpg"}));
  ASSERT_TRUE(vault_.Delete("Data\\a.dpg").ok());
  // The delete removes the sealed file but leaves the index on disk as it was.
  EXPECT_EQ(IndexedNames(), (Names{"a.dpg", "b.dpg"}));
  EXPECT_EQ(ListedTree(*Reopened(), "Data"), (Names{"Data\\b.dpg"})) << "a stale name is harmless";
  // Only the lock brings the index on disk in line with the vault.
  vault_.Lock();
  EXPECT_EQ(IndexedNames(), (Names{"b.dpg"}));
}

// A folder written whole before it is used: one write of the index at the end.
TEST_F(VaultFileAccessTest, DeferredNamesReachTheIndexAtItsWrite) {
  // From here on, the new folder, the written file and the saved one stay in memory only. The
  // index on disk stays as the unlock left it, empty, while the vault's own listing already shows
  // all of them.
  vault_.DeferIndexWrites();
  ASSERT_TRUE(vault_.CreateFolder("Data\\History"));
  Write("Data\\a.dpg", "a");
  ASSERT_TRUE(SaveReplacing(vault_, "Data\\History\\b", "b").ok());
  EXPECT_EQ(IndexedNames(), Names{}) << "the index of the unlock, empty";
  EXPECT_EQ(ListedTree(vault_, "Data"), (Names{"Data\\History\\", "Data\\History\\b", "Data\\a.dpg"}));
  ASSERT_TRUE(vault_.WriteIndex().ok());
  // The index names the folder without a trailing separator and its file relative to Data.
  EXPECT_EQ(IndexedNames(), (Names{"History", "History\\b", "a.dpg"}));
  EXPECT_EQ(ListedTree(*Reopened(), "Data"), (Names{"Data\\History\\", "Data\\History\\b", "Data\\a.dpg"}));
}

// While locked, every call on a path inside the archive fails with the platform's access-denied
// code, or answers empty or false. The archive's folder itself is outside, so Exists("Data") still
// holds and writing outside still works.
TEST_F(VaultFileAccessTest, LockedEveryPathInsideIsDenied) {
  Write("Data\\a.dpg", "a");
  vault_.Lock();
  EXPECT_TRUE(vault_.Locked());
  EXPECT_TRUE(vault_.Encrypted());
  EXPECT_FALSE(vault_.UnlockedKeyId());
  const std::uint32_t denied = PlatformErrorOf(FileProblem::AccessDenied).code;
  FileResult<std::unique_ptr<File>> read = vault_.OpenForReading("Data\\a.dpg", ReadSharing::ReadersOnly);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().code, denied);
  FileResult<std::unique_ptr<File>> created = vault_.CreateForWriting("Data\\b.dpg");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().code, denied);
  EXPECT_EQ(vault_.Delete("Data\\a.dpg").error().code, denied);
  EXPECT_EQ(vault_.Replace("Data\\a.dpg", "Data\\b.dpg").error().code, denied);
  EXPECT_EQ(vault_.Move("Data\\a.dpg", "Data\\b.dpg").error().code, denied);
  EXPECT_EQ(vault_.MoveToRecycleBin("Data\\a.dpg").error.code, denied);
  EXPECT_TRUE(vault_.List("Data\\*").empty());
  EXPECT_FALSE(vault_.Exists("Data\\a.dpg"));
  EXPECT_FALSE(vault_.CreateFolder("Data\\F"));
  EXPECT_FALSE(vault_.PhysicalPathOf("Data\\a.dpg"));
  Write("Settings.txt", "outside still works");
  EXPECT_TRUE(vault_.Exists("Data"));

  // Unlocking again with the same keys restores the key id, reads and listings.
  ASSERT_TRUE(vault_.Unlock(keys_, progress_).ok());
  EXPECT_FALSE(vault_.Locked());
  EXPECT_EQ(vault_.UnlockedKeyId(), keys_.id);
  EXPECT_EQ(ReadWholeFile(vault_, "Data\\a.dpg"), "a");
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"a.dpg"}));
}

// The sealed a.dpg stays on disk under its hex name, which "*.dpg" does not match. So after
// BecomePlain only the plain file written afterwards is listed.
TEST_F(VaultFileAccessTest, BecomingPlainPassesEverythingStraightThrough) {
  Write("Data\\a.dpg", "sealed");
  vault_.BecomePlain();
  EXPECT_FALSE(vault_.Encrypted());
  EXPECT_FALSE(vault_.PhysicalPathOf("Data\\a.dpg"));
  Write("Data\\plain.dpg", "plain");
  EXPECT_EQ(FilesOnDisk("Data")["plain.dpg"], "plain");
  EXPECT_EQ(ListedNames(vault_, "Data\\*.dpg"), (Names{"plain.dpg"}));
}

// The index is lost: each sealed file's own header names it again, also one written
// beside another and put in its place ("x.new" replacing "x"), and a leftover ".new".
TEST_F(VaultFileAccessTest, BothIndexCopiesLostTheFilesNameThemselves) {
  // Covers a file inside a folder, a name in another code page, a save that writes beside the file
  // and replaces it, and a leftover ".new" name. Both index copies are removed only after the lock
  // has written them.
  ASSERT_TRUE(vault_.CreateFolder("Data\\History"));
  Write("Data\\History\\v1", "version");
  Write("Data\\" + Cp936("日记") + ".dpg", "diary");
  ASSERT_TRUE(SaveReplacing(vault_, "Data\\Saved.dpg", "saved").ok());
  Write("Data\\Left.dpg.new", "left");
  vault_.Lock();
  ASSERT_EQ(std::remove((std::string("Data/") + kNamesIndexName).c_str()), 0);
  ASSERT_EQ(std::remove((std::string("Data/") + kSecondNamesIndexName).c_str()), 0);

  // The rebuild takes each name from a sealed file's header: the folder implied by History\\v1,
  // the saved file under its final name, and the leftover. Nothing is reported damaged, and the
  // index written then serves a second reopen with the same names.
  std::unique_ptr<VaultFileAccess> rebuilt = Reopened();
  const Names expected{"Data\\History\\", "Data\\History\\v1", "Data\\Left.dpg.new", "Data\\Saved.dpg",
                       "Data\\" + Cp936("日记") + ".dpg"};
  EXPECT_EQ(ListedTree(*rebuilt, "Data"), expected);
  EXPECT_EQ(ReadWholeFile(*rebuilt, "Data\\Saved.dpg"), "saved");
  EXPECT_EQ(ReadWholeFile(*rebuilt, "Data\\History\\v1"), "version");
  EXPECT_TRUE(rebuilt->DamagedAtUnlock().empty());
  EXPECT_TRUE(platform_.Exists(std::string("Data\\") + kNamesIndexName) ||
              platform_.Exists(std::string("Data\\") + kSecondNamesIndexName))
      << "the rebuilt index is written";
  EXPECT_EQ(ListedTree(*Reopened(), "Data"), expected);
}

// The empty Folder has no sealed file whose header could name it. Listing it after one copy is
// damaged therefore shows that the other copy's names were used, not a rebuild from headers.
TEST_F(VaultFileAccessTest, OneDamagedIndexCopyLeavesTheOther) {
  Write("Data\\a.dpg", "a");
  Write("Data\\b.dpg", "b");
  ASSERT_TRUE(vault_.CreateFolder("Data\\Folder"));
  vault_.Lock();
  ASSERT_TRUE(platform_.Exists(std::string("Data\\") + kNamesIndexName));
  ASSERT_TRUE(platform_.Exists(std::string("Data\\") + kSecondNamesIndexName));
  for (const char* copy : {kNamesIndexName, kSecondNamesIndexName}) {
    const std::string path = std::string("Data/") + copy;
    const std::string before = FilesOnDisk("Data")[copy];
    // Flips one byte three bytes from the end of the copy.
    ASSERT_TRUE(FlipByteOnDisk(path, before.size() - 3));
    EXPECT_EQ(ListedTree(*Reopened(), "Data"), (Names{"Data\\Folder\\", "Data\\a.dpg", "Data\\b.dpg"})) << copy;
    // Put back for the other copy's turn: the reopened vault may have rewritten one.
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(before.data(), 1, before.size(), out);
    std::fclose(out);
  }
}

// With no index at all, b.dpg's sealed file has a byte flipped at offset 20. The rebuilt listing
// leaves it out, and DamagedAtUnlock reports it under its physical leaf in Data, while a.dpg is
// still named from its header.
TEST_F(VaultFileAccessTest, ADamagedFileTheIndexLacksIsReported) {
  Write("Data\\a.dpg", "a");
  Write("Data\\b.dpg", "b");
  const std::string damaged = *vault_.PhysicalPathOf("Data\\b.dpg");
  vault_.Lock();
  std::remove((std::string("Data/") + kNamesIndexName).c_str());
  std::remove((std::string("Data/") + kSecondNamesIndexName).c_str());
  ASSERT_TRUE(FlipByteOnDisk("Data/" + LeafOf(damaged), 20));
  std::unique_ptr<VaultFileAccess> reopened = Reopened();
  EXPECT_EQ(ListedTree(*reopened, "Data"), (Names{"Data\\a.dpg"}));
  EXPECT_EQ(reopened->DamagedAtUnlock(), (Names{"Data\\" + LeafOf(damaged)}));
}

// A file of the right keys whose contents were damaged reads as the platform's damage,
// and its message is the platform's.
TEST_F(VaultFileAccessTest, DamagedContentsFailTheRead) {
  // A 1,000-byte file is damaged 20 bytes from its end. Opening still succeeds, and the failure
  // comes only with the read, even for the first 100 bytes.
  Write("Data\\a.dpg", std::string(1000, 'a'));
  const std::string physical = *vault_.PhysicalPathOf("Data\\a.dpg");
  const std::string bytes = FilesOnDisk("Data")[LeafOf(physical)];
  ASSERT_TRUE(FlipByteOnDisk("Data/" + LeafOf(physical), bytes.size() - 20));
  FileResult<std::unique_ptr<File>> opened = vault_.OpenForReading("Data\\a.dpg", ReadSharing::ReadersOnly);
  ASSERT_TRUE(opened.ok());
  char buffer[100];
  FileResult<std::size_t> read = opened.value()->Read(0, buffer, sizeof buffer);
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(IsSealedDamage(read.error()));
  EXPECT_EQ(vault_.ErrorMessage(read.error()), platform_.ErrorMessage(read.error()));
}

// Second names of a file going to the Recycle Bin: the platform's, beside the sealed
// file, and the plain name with the same suffix for the program.
class SecondNameBin final : public ForwardingFileAccess {
 public:
  // Moves the path it is given to the same path plus ".recycling". With leaveSecondName set it
  // reports that name as left behind; otherwise it deletes the name and returns the default
  // result, which the test treats as success.
  explicit SecondNameBin(FileAccess& real) : ForwardingFileAccess(real) {}
  bool leaveSecondName = true;
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    if (!Move(path, path + ".recycling").ok()) return {RecycleOutcome::Refused, FileError{2}, {}};
    if (leaveSecondName) return {RecycleOutcome::SecondNameLeft, FileError{32}, path + ".recycling"};
    Delete(path + ".recycling");
    return {};
  }
};

// Two files go to the bin. One leaves nothing; the other leaves its second name, which the vault
// lists, finds and reads as the plain name plus ".recycling" while the plain name itself is gone.
// With both index copies removed, the rebuilt listing still gives that name, and a move restores
// the original name and contents.
TEST_F(VaultFileAccessTest, SecondNamesOfTheRecycleBinAreReachedByTheirPlainNames) {
  SecondNameBin bin(platform_);
  VaultFileAccess vault(bin, "Data");
  ASSERT_TRUE(vault.Unlock(keys_, progress_).ok());
  ASSERT_TRUE(WriteWholeFile(vault, "Data\\gone.dpg", "gone").ok());
  ASSERT_TRUE(WriteWholeFile(vault, "Data\\left.dpg", "left").ok());
  bin.leaveSecondName = false;
  EXPECT_TRUE(vault.MoveToRecycleBin("Data\\gone.dpg").ok());
  bin.leaveSecondName = true;
  RecycleResult left = vault.MoveToRecycleBin("Data\\left.dpg");
  EXPECT_EQ(left.outcome, RecycleOutcome::SecondNameLeft);
  EXPECT_EQ(left.secondName, "Data\\left.dpg.recycling");
  EXPECT_EQ(ListedNames(vault, "Data\\*"), (Names{"..\\", ".\\", "left.dpg.recycling"}));
  EXPECT_TRUE(vault.Exists("Data\\left.dpg.recycling"));
  EXPECT_FALSE(vault.Exists("Data\\left.dpg"));
  EXPECT_EQ(ReadWholeFile(vault, "Data\\left.dpg.recycling"), "left");
  vault.Lock();
  std::remove((std::string("Data/") + kNamesIndexName).c_str());
  std::remove((std::string("Data/") + kSecondNamesIndexName).c_str());
  std::unique_ptr<VaultFileAccess> reopened = Reopened();
  EXPECT_EQ(ListedNames(*reopened, "Data\\*.dpg*"), (Names{"left.dpg.recycling"})) << "named by its header";
  ASSERT_TRUE(reopened->Move("Data\\left.dpg.recycling", "Data\\left.dpg").ok());
  EXPECT_EQ(ListedNames(*reopened, "Data\\*.dpg*"), (Names{"left.dpg"}));
  EXPECT_EQ(ReadWholeFile(*reopened, "Data\\left.dpg"), "left");
}

// Files written from threads of their own, while another lists: one index over them all.
TEST_F(VaultFileAccessTest, ThreadsShareOneIndex) {
  // Four writers of 20 files each and one lister share vault_. A count of 80 in this vault and in
  // a reopened one, with no lock between them, shows that no name was lost among the threads, in
  // memory or on disk.
  constexpr int kThreads = 4;
  constexpr int kFilesEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string name = "Data\\t" + std::to_string(t) + "-" + std::to_string(i) + ".dpg";
        EXPECT_TRUE(SaveReplacing(vault_, name, name).ok()) << name;
      }
    });
  }
  threads.emplace_back([this] {
    for (int i = 0; i < 20; ++i) vault_.List("Data\\*.dpg");
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(vault_.List("Data\\*.dpg").size(), std::size_t{kThreads * kFilesEach});
  std::unique_ptr<VaultFileAccess> reopened = Reopened();
  EXPECT_EQ(reopened->List("Data\\*.dpg").size(), std::size_t{kThreads * kFilesEach});
  EXPECT_EQ(ReadWholeFile(*reopened, "Data\\t3-19.dpg"), "Data\\t3-19.dpg");
}

// One failing step of the platform (a full disk) under a save of an old and of a new
// name: each save either went through or left the file as it was, in this vault and at
// the next start, and nothing is left beside it.
TEST(VaultFileAccessFault, EverySaveIsWholeOrNotAtAll) {
  // For each kind of platform step, n runs upward from 1 until a run never reaches the failing
  // call, so each position of the fault is tried. Each run starts in a new folder with old.dpg
  // already saved and locked away, then makes the two saves over the faulty platform.
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  SlashFileAccess platform;
  using Operation = FaultyFileAccess::Operation;
  for (Operation operation :
       {Operation::Create, Operation::Write, Operation::Flush, Operation::Close, Operation::Replace}) {
    for (int n = 1;; ++n) {
      NativeProgramFolder folder("vault-fault");
      ASSERT_EQ(mkdir("Data", 0777), 0);
      {
        VaultFileAccess prepared(platform, "Data");
        ASSERT_TRUE(prepared.Unlock(keys, progress).ok());
        ASSERT_TRUE(WriteWholeFile(prepared, "Data\\old.dpg", "old").ok());
        prepared.Lock();
      }
      FaultyFileAccess faulty(platform);
      VaultFileAccess vault(faulty, "Data");
      ASSERT_TRUE(vault.Unlock(keys, progress).ok());
      faulty.FailNth(operation, n);
      const bool oldSaved = SaveReplacing(vault, "Data\\old.dpg", "old, saved again").ok();
      const bool newSaved = SaveReplacing(vault, "Data\\new.dpg", "new").ok();
      // Whether the run came as far as the failing call. When it did not, no larger n would
      // either, so the loop stops after this run's checks.
      const bool struck = faulty.Calls() >= n;
      VaultFileAccess next(platform, "Data");
      ASSERT_TRUE(next.Unlock(keys, progress).ok());
      // The vault that saw the fault and a fresh one must agree. old.dpg holds the new contents
      // only if its save reported success, new.dpg exists only if its save did, and the listing
      // holds nothing more, so no half-written name is left.
      for (VaultFileAccess* files : {&vault, &next}) {
        const std::string where = std::to_string(static_cast<int>(operation)) + " #" + std::to_string(n) +
                                  (files == &vault ? " (same vault)" : " (next start)");
        EXPECT_EQ(ReadWholeFile(*files, "Data\\old.dpg"), oldSaved ? "old, saved again" : "old") << where;
        Names expected{"Data\\old.dpg"};
        if (newSaved) expected.push_back("Data\\new.dpg");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListedTree(*files, "Data"), expected) << where;
        if (newSaved) {
          EXPECT_EQ(ReadWholeFile(*files, "Data\\new.dpg"), "new") << where;
        }
      }
      EXPECT_TRUE(next.DamagedAtUnlock().empty());
      if (!struck) break;
      EXPECT_FALSE(oldSaved && newSaved) << "the failing step came and went unnoticed";
    }
  }
}

// Tells once that a replace has come to the platform, which then waits for the gate.
class ReplaceSignal final : public ForwardingFileAccess {
 public:
  using ForwardingFileAccess::ForwardingFileAccess;
  // Fulfilled at the first Replace only. exchange lets just the first caller reach set_value,
  // which a promise allows only once.
  std::promise<void> reached;
  FileStatus Replace(const std::string& from, const std::string& to) override {
    if (!signalled_.exchange(true)) reached.set_value();
    return ForwardingFileAccess::Replace(from, to);
  }

 private:
  std::atomic<bool> signalled_{false};
};

// The backup holds the gate of the data files while it reads one through the vault; a
// save meanwhile waits at the gate in its replace. The vault must not hold its lock
// there, or the two would wait for each other for ever.
TEST(VaultFileAccessGate, ASaveWaitingAtTheGateLetsTheBackupRead) {
  NativeProgramFolder folder("vault-gate");
  ASSERT_EQ(mkdir("Data", 0777), 0);
  SlashFileAccess platform;
  NoProgress progress;
  for (const bool encrypted : {false, true}) {
    ReplaceSignal signalling(platform);
    VaultFileAccess vault(signalling, "Data");
    if (encrypted) {
      ASSERT_TRUE(vault.Unlock(TestVaultKeys(), progress).ok());
    }
    ASSERT_TRUE(WriteWholeFile(vault, "Data\\read.dpg", "read").ok());
    std::unique_lock gate(DataWriteGate());
    std::thread save([&] { EXPECT_TRUE(SaveReplacing(vault, "Data\\saved.dpg", "saved").ok()); });
    signalling.reached.get_future().wait();
    EXPECT_EQ(ReadWholeFile(vault, "Data\\read.dpg"), "read") << encrypted;
    EXPECT_TRUE(vault.Exists("Data\\read.dpg"));
    gate.unlock();
    save.join();
    EXPECT_EQ(ReadWholeFile(vault, "Data\\saved.dpg"), "saved");
  }
}

// A plain archive: the vault adds nothing and takes nothing away.
TEST(VaultFileAccessPlain, TheFilesAreThoseOfThePlatformAlone) {
  MemoryFiles direct;
  MemoryFiles underVault;
  // Never unlocked, so the vault stays plain. The same writes, saves, move, delete and outside
  // write run directly and through it, and the two memory stores must end equal file for file.
  VaultFileAccess vault(underVault, "Data");
  for (FileAccess* files : {static_cast<FileAccess*>(&direct), static_cast<FileAccess*>(&vault)}) {
    ASSERT_TRUE(WriteWholeFile(*files, "Data\\a.dpg", "DPG2 a").ok());
    ASSERT_TRUE(SaveReplacing(*files, "Data\\Events.dat", "EVE_").ok());
    ASSERT_TRUE(files->Move("Data\\a.dpg", "Data\\b.dpg").ok());
    ASSERT_TRUE(WriteWholeFile(*files, "Data\\c.dpg", "c").ok());
    ASSERT_TRUE(files->Delete("Data\\c.dpg").ok());
    ASSERT_TRUE(WriteWholeFile(*files, "Settings.txt", "s").ok());
  }
  EXPECT_FALSE(vault.Encrypted());
  EXPECT_EQ(underVault.files, direct.files);
}

// The process ends at some step: from there on nothing reaches the disk. Counting every
// step that changes the disk, or only those that change names.
class EndingFiles final : public ForwardingFileAccess {
 public:
  // EveryStep counts every change to the disk. NameSteps counts only the steps that change names:
  // creates, new folders, replaces, moves, deletes and removals. Writes, flushes, closes and time
  // stamps then pass uncounted until the end.
  enum class Counts { EveryStep, NameSteps };
  EndingFiles(FileAccess& real, Counts counts, int limit)
      : ForwardingFileAccess(real), counts_(counts), limit_(limit) {}

  // After a run whose limit is never reached, this is the number of steps the changes took.
  int steps() const { return steps_; }

  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    if (!Step(true)) return kEnded;
    FileResult<std::unique_ptr<File>> created = ForwardingFileAccess::CreateForWriting(path);
    if (!created.ok()) return created;
    // Wraps the created file so that its writes, flushes and close count as steps too; reads and
    // queries never do.
    std::unique_ptr<File> file = std::make_unique<EndingFile>(*this, std::move(created.value()));
    return file;
  }
  bool CreateFolder(const std::string& path) override { return Step(true) && ForwardingFileAccess::CreateFolder(path); }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    return Step(true) ? ForwardingFileAccess::Replace(from, to) : kEnded;
  }
  FileStatus Move(const std::string& from, const std::string& to) override {
    return Step(true) ? ForwardingFileAccess::Move(from, to) : kEnded;
  }
  FileStatus Delete(const std::string& path) override {
    return Step(true) ? ForwardingFileAccess::Delete(path) : kEnded;
  }
  FileStatus RemoveFolder(const std::string& path) override {
    return Step(true) ? ForwardingFileAccess::RemoveFolder(path) : kEnded;
  }
  FileStatus RemoveTree(const std::string& path) override {
    return Step(true) ? ForwardingFileAccess::RemoveTree(path) : kEnded;
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    return Step(false) ? ForwardingFileAccess::SetLastWriteTime(path, time) : kEnded;
  }

 private:
  static constexpr FileError kEnded{5};

  class EndingFile final : public File {
   public:
    EndingFile(EndingFiles& owner, std::unique_ptr<File> real) : owner_(owner), real_(std::move(real)) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      return real_->Read(offset, buffer, size);
    }
    FileStatus Write(const void* data, std::size_t size) override {
      return owner_.Step(false) ? real_->Write(data, size) : kEnded;
    }
    FileStatus Flush() override { return owner_.Step(false) ? real_->Flush() : kEnded; }
    // The real file is closed even after the end, so no handle stays open. A close that falls past
    // the end still reports kEnded.
    FileStatus Close() override {
      FileStatus closed = real_->Close();
      return owner_.Step(false) ? closed : kEnded;
    }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    EndingFiles& owner_;
    std::unique_ptr<File> real_;
  };

  // Allows limit_ counted steps and ends at the next one. With limit 2, the first two pass (steps_
  // goes 0 to 1 to 2), and the third finds steps_ == limit_ and ends; limit 0 ends at the first.
  // Once ended, every later step fails, counted or not.
  bool Step(bool changesNames) {
    if (ended_) return false;
    if (counts_ == Counts::NameSteps && !changesNames) return true;
    if (steps_ == limit_) {
      ended_ = true;
      return false;
    }
    ++steps_;
    return true;
  }

  Counts counts_;
  int limit_;
  int steps_ = 0;
  bool ended_ = false;
};

// Counts the steps of names that succeeded, as the program above the vault saw them.
class SucceededNameSteps final : public ForwardingFileAccess {
 public:
  using ForwardingFileAccess::ForwardingFileAccess;
  // The crash test gives this count to the plain run as its number of allowed name steps, so that
  // run stops at the same point of the changes.
  int count = 0;
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    return Counted(ForwardingFileAccess::CreateForWriting(path));
  }
  bool CreateFolder(const std::string& path) override {
    bool made = ForwardingFileAccess::CreateFolder(path);
    count += made;
    return made;
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    return Counted(ForwardingFileAccess::Replace(from, to));
  }
  FileStatus Move(const std::string& from, const std::string& to) override {
    return Counted(ForwardingFileAccess::Move(from, to));
  }
  FileStatus Delete(const std::string& path) override { return Counted(ForwardingFileAccess::Delete(path)); }

 private:
  template <typename Result>
  Result Counted(Result result) {
    // A success adds one, since ok() converts to 1, and a failure adds nothing.
    count += result.ok();
    return result;
  }
};

// A save of a new file and of an old one, a rename, a new folder with a file in it, and a
// delete, each as the data files do them.
void RunChanges(FileAccess& files) {
  // Results are ignored. In the crash runs every step fails from some point on, and the later
  // changes still run against the ended platform.
  SaveReplacing(files, "Data\\Neu.dpg", "new");
  SaveReplacing(files, "Data\\Alpha.dpg", "alpha 2");
  files.Move("Data\\Alpha.dpg", "Data\\Renamed.dpg");
  files.CreateFolder("Data\\History");
  WriteWholeFile(files, "Data\\History\\v1", "v1");
  files.Delete("Data\\Beta.dpg");
}

// Two files that the changes then save over, rename and delete.
void PrepareArchive(FileAccess& files) {
  ASSERT_TRUE(WriteWholeFile(files, "Data\\Alpha.dpg", "alpha").ok());
  ASSERT_TRUE(WriteWholeFile(files, "Data\\Beta.dpg", "beta").ok());
}

// Names being written beside the file they will replace: a plain archive lists them
// whatever they hold, an encrypted one only once their header is whole.
Names WithoutTransient(Names names) {
  // Plain and encrypted archives differ in these names, so both listings drop them before they are
  // compared.
  std::erase_if(names, [](const std::string& name) { return name.ends_with(".new"); });
  return names;
}

// Wherever the process ends, the next start lists every name that a plain archive lists
// after ending at the same point of the same changes.
TEST(VaultFileAccessCrash, TheNextStartListsWhatAPlainArchiveWould) {
  // A first dry run with an unreachable limit counts the steps the changes take. Then every limit
  // from 0 to that total is tried.
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  SlashFileAccess platform;
  int total = 0;
  for (int limit = 0; total == 0 || limit <= total; ++limit) {
    Names listedByVault;
    int succeeded = 0;
    {
      NativeProgramFolder folder("vault-crash");
      ASSERT_EQ(mkdir("Data", 0777), 0);
      {
        VaultFileAccess prepared(platform, "Data");
        ASSERT_TRUE(prepared.Unlock(keys, progress).ok());
        PrepareArchive(prepared);
        prepared.Lock();
      }
      const bool dryRun = total == 0;
      // 1 << 30 steps is never reached, so the dry run goes all the way through.
      EndingFiles ending(platform, EndingFiles::Counts::EveryStep, dryRun ? 1 << 30 : limit);
      VaultFileAccess vault(ending, "Data");
      ASSERT_TRUE(vault.Unlock(keys, progress).ok());
      // Counted above the vault, so it sees the name changes the program made, however many steps
      // each took beneath.
      SucceededNameSteps counted(vault);
      RunChanges(counted);
      succeeded = counted.count;
      if (dryRun) {
        total = ending.steps();
        ASSERT_GT(total, 10);
        // -1 becomes 0 at the loop's increment, so the first real run ends before any step.
        limit = -1;
        continue;
      }
      // A fresh vault over the platform, without the ending wrapper, stands for the next start.
      VaultFileAccess next(platform, "Data");
      ASSERT_TRUE(next.Unlock(keys, progress).ok());
      listedByVault = WithoutTransient(ListedTree(next, "Data"));
      EXPECT_TRUE(next.DamagedAtUnlock().empty()) << "ended after " << limit << " steps";
    }
    NativeProgramFolder folder("plain-crash");
    ASSERT_EQ(mkdir("Data", 0777), 0);
    PrepareArchive(platform);
    // The plain archive gets exactly as many name changes as succeeded above the vault, with its
    // other steps uncounted, so both archives stop at the same point of RunChanges.
    EndingFiles ending(platform, EndingFiles::Counts::NameSteps, succeeded);
    RunChanges(ending);
    EXPECT_EQ(listedByVault, WithoutTransient(ListedTree(platform, "Data")))
        << "ended after " << limit << " of " << total << " steps, " << succeeded << " names changed";
  }
}

}  // namespace
}  // namespace folvane
