#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "system/file_access.h"
#include "system/progress.h"
#include "vault/data_keys.h"

// The files of the program as the readers and writers see them, over the platform's.
// Paths inside the archive's folder ("Data\...", "Data/...", or the same under the
// program folder's full path) are the plain paths of the data files; for an encrypted
// archive each one is kept as a sealed file (vault/sealed_file.h) under a name made from
// an HMAC of its plain path, and a sealed index (two copies) holds the plain names for
// listing. Folders inside the archive exist only in that index. Everything outside the
// archive's folder, and all of a plain archive, goes straight to the platform.
//
// Byte by byte in docs/formats/vault.md. Safe to use from several threads: the index is
// guarded, each File is its caller's.
namespace folvane {

// The index's two copies, sealed, beside the key header.
inline constexpr char kNamesIndexName[] = "Names.fvn";
inline constexpr char kSecondNamesIndexName[] = "Names-2.fvn";
// The extension of every sealed data file.
inline constexpr char kSealedExtension[] = ".fvs";

class VaultFileAccess final : public FileAccess {
 public:
  // folder: the archive's folder as the program names it, relative to the working
  // directory ("Data"). Plain until Unlock.
  VaultFileAccess(FileAccess& platform, std::string folder);
  ~VaultFileAccess() override;

  // Makes the archive an encrypted one from now on: reads the index (the newer whole
  // copy), and rebuilds it from the sealed files' own headers when both are lost or a
  // file is missing from it. Keeps its own copy of keys.
  FileStatus Unlock(const DataKeys& keys, Progress& progress);
  // Wipes the keys and the plain names. Every path inside the archive fails with an
  // access error (ERROR_ACCESS_DENIED) until the next Unlock; paths outside still work.
  // What the index holds that the disk does not yet (removals, new spellings) is written
  // first: the owner locks before the vault goes, which writes nothing of its own.
  void Lock();
  // For a folder that is written whole before anything uses it, and thrown away when the
  // writing is cut off (a conversion's new archive): from now on new names reach the
  // index only at WriteIndex or Lock, not before each file, so that n new files cost one
  // write of the index instead of n.
  void DeferIndexWrites();
  // Writes the index when it holds anything the disk does not.
  FileStatus WriteIndex();
  // After the archive was converted back to plain files: wipes the keys and the names,
  // and passes everything straight to the platform again, as before the first Unlock.
  void BecomePlain();
  bool Encrypted() const;
  bool Locked() const;
  // The keys' id while unlocked.
  std::optional<KeyId> UnlockedKeyId() const;

  // The name a plain path inside the archive is kept under ("Data\<32 hex>.fvs");
  // none for a path outside it, or while plain or locked. Tests and the checks use it.
  std::optional<std::string> PhysicalPathOf(const std::string& path) const;
  // The plain paths of the sealed files whose header fails to authenticate, found by
  // Unlock: the entries that are reported damaged.
  std::vector<std::string> DamagedAtUnlock() const;

  FileAccess& platform() { return platform_; }

  // FileSystem and FileAccess.
  std::string WorkingDirectory() override;
  bool SetWorkingDirectory(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override;
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override;
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override;
  FileStatus Replace(const std::string& from, const std::string& to) override;
  FileStatus Delete(const std::string& path) override;
  RecycleResult MoveToRecycleBin(const std::string& path) override;
  std::optional<bool> RecycleBinHolds(const std::string& path) override;
  FileStatus Move(const std::string& from, const std::string& to) override;
  FileStatus RemoveFolder(const std::string& path) override;
  FileStatus RemoveTree(const std::string& path) override;
  FileStatus MakeWritable(const std::string& path) override;
  std::vector<FolderItem> List(const std::string& pattern) override;
  bool Exists(const std::string& path) override;
  std::unique_ptr<FolderWatch> WatchFolder(const std::string& path) override;
  FileResult<std::uint64_t> FreeSpace(const std::string& path) override;
  std::string ErrorMessage(FileError error) override;

 private:
  struct State;
  FileAccess& platform_;
  std::unique_ptr<State> state_;
};

}  // namespace folvane
