#include "app/vault_backup.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/address_book_file.h"
#include "app/backup_operations.h"
#include "backup/backup.h"
#include "backup/backup_files.h"
#include "notebook/events_file.h"
#include "system/archive_layout.h"
#include "system/clock.h"
#include "system/owner_stamp.h"
#include "system/program_folder.h"
#include "vault/key_header.h"

namespace folvane {
namespace {

// The address book and the notebook are small; a larger file is no file of theirs.
constexpr std::uint64_t kLargestCountedFile = 64ull << 20;

// The jobs run on a thread of their own while the window's file dialogs may move the
// working directory: they address Data by its full path.
std::string InData(const std::string& name) { return ProgramFolder() + "\\" + kDataFolder + "\\" + name; }

// Whole, as the vault reads it; none when it cannot be read.
std::optional<std::string> WholeFile(FileAccess& files, const std::string& path) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return std::nullopt;
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (!size.ok() || size.value() > kLargestCountedFile) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    FileResult<std::size_t> got = opened.value()->Read(done, bytes.data() + done, bytes.size() - done);
    if (!got.ok() || got.value() == 0) return std::nullopt;
    done += got.value();
  }
  return bytes;
}

std::string NameOf(std::string_view dataPath) { return std::string(dataPath.substr(dataPath.find('/') + 1)); }

std::string AfterFolder(const std::string& physical) { return physical.substr(physical.find_first_of("\\/") + 1); }

// The key headers first, so that a backup cut off early still names its keys; the
// index last, after every file it may name (a file it misses is found by its header).
std::vector<std::string> SealedNames(VaultFileAccess& vault, bool includeVersions) {
  FileAccess& platform = vault.platform();
  std::vector<std::string> names;
  for (const char* own : {kKeyHeaderName, kSecondKeyHeaderName}) {
    if (platform.Exists(InData(own))) names.push_back(own);
  }
  const std::string data = ProgramFolder() + "\\" + kDataFolder;
  for (const std::string& plain : FilesToBackUp(vault, data, includeVersions)) {
    std::optional<std::string> physical = vault.PhysicalPathOf(PathInFolder(kDataFolder, plain));
    if (physical) names.push_back(AfterFolder(*physical));
  }
  for (const char* own : {kNamesIndexName, kSecondNamesIndexName}) {
    if (platform.Exists(InData(own))) names.push_back(own);
  }
  return names;
}

FilesAsTheyLie SealedFiles(VaultFileAccess& vault) {
  FilesAsTheyLie lying;
  lying.names = [&vault](bool includeVersions) { return SealedNames(vault, includeVersions); };
  const OwnerStamp stamp = MakeOwnerStamp();
  if (std::optional<std::string> book = WholeFile(vault, InData(NameOf(kAddressBookFile)))) {
    lying.contacts = DecodeAddressBook(*book, stamp).contacts.size();
  }
  if (std::optional<std::string> events = WholeFile(vault, InData(NameOf(kEventsFile)))) {
    lying.events = DecodeEventsFile(*events, stamp, SystemClock()).events.size();
  }
  return lying;
}

}  // namespace

BackupOperations VaultBackupOperations(VaultFileAccess& vault) {
  BackupOperations operations =
      ModelBackupOperations(vault.platform(), vault, [&vault]() -> std::optional<FilesAsTheyLie> {
        if (!vault.Encrypted()) return std::nullopt;
        return SealedFiles(vault);
      });
  // The check wrote the backup's files beside Data: a key header there is an encrypted
  // archive's.
  operations.check = [&vault, check = operations.check](const std::string& backup,
                                                        const BackgroundJob::Progress& progress) {
    BackupOperations::Checked checked = check(backup, progress);
    checked.encrypted =
        checked.whole && IsEncryptedArchive(vault.platform(), PreparedFolder(ProgramFolder() + "\\" + kDataFolder));
    return checked;
  };
  return operations;
}

}  // namespace folvane
