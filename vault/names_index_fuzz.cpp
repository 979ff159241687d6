#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/progress.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/memory_files.h"
#include "tests/support/vault_files.h"
#include "vault/names_index.h"
#include "vault/sealed_file.h"
#include "vault/vault_file_access.h"

namespace {

// The files in memory listed as a platform lists a folder: the names directly in it.
class FolderListing final : public folvane::ForwardingFileAccess {
 public:
  explicit FolderListing(folvane::MemoryFiles& files) : ForwardingFileAccess(files), files_(files) {}
  std::vector<folvane::FolderItem> List(const std::string& pattern) override {
    const std::string folder = pattern.substr(0, pattern.find_last_of('\\') + 1);
    std::vector<folvane::FolderItem> items;
    for (const auto& [path, bytes] : files_.files) {
      if (path.starts_with(folder) && path.find('\\', folder.size()) == std::string::npos) {
        items.push_back({path.substr(folder.size()), false, false});
      }
    }
    return items;
  }

 private:
  folvane::MemoryFiles& files_;
};

}  // namespace

// Any bytes as the contents of the names index: the decoder stays inside them, and what
// it accepts is written back to the very same bytes (the format has no slack). Sealed as
// the index of an archive whose files are all there, whatever names they hold
// (separators at either end, "..", halves of double-byte characters, second names)
// unlock, list, resolve and are removed without harm.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<NamesIndex> index = DecodeNamesIndex(bytes);
  if (index && EncodeNamesIndex(*index) != bytes) __builtin_trap();

  MemoryFiles memory;
  FolderListing files(memory);
  const DataKeys keys = TestVaultKeys();
  FileResult<std::unique_ptr<File>> created = memory.CreateForWriting(std::string("Data\\") + kNamesIndexName);
  std::unique_ptr<File> sealed = SealForWriting(std::move(created.value()), keys, kNamesIndexName);
  if (!sealed->Write(bytes.data(), bytes.size()).ok() || !sealed->Close().ok()) __builtin_trap();
  NoProgress progress;
  std::vector<std::string> paths;
  if (index) {
    for (const NamesIndexEntry& entry : index->entries) paths.push_back("Data\\" + entry.name);
  }
  {
    VaultFileAccess first(files, "Data");
    if (!first.Unlock(keys, progress).ok()) __builtin_trap();
    for (const std::string& path : paths) {
      if (std::optional<std::string> physical = first.PhysicalPathOf(path)) memory.files[*physical];
    }
  }
  VaultFileAccess vault(files, "Data");
  if (!vault.Unlock(keys, progress).ok()) __builtin_trap();
  vault.List("Data\\*");
  for (const std::string& path : paths) {
    vault.Exists(path);
    vault.List(path + "\\*");
    vault.Exists(path + ".recycling");
  }
  for (const std::string& path : paths) vault.RemoveTree(path);
  vault.Lock();
  return 0;
}
