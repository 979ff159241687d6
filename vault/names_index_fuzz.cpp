#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "system/progress.h"
#include "tests/support/memory_files.h"
#include "tests/support/vault_files.h"
#include "vault/names_index.h"
#include "vault/sealed_file.h"
#include "vault/vault_file_access.h"

// Any bytes as the contents of the names index: the decoder stays inside them, and what
// it accepts is written back to the very same bytes (the format has no slack). Sealed as
// the index of an archive, whatever names they hold (separators at either end, "..",
// halves of double-byte characters) unlock, list and resolve without harm.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<NamesIndex> index = DecodeNamesIndex(bytes);
  if (index && EncodeNamesIndex(*index) != bytes) __builtin_trap();

  MemoryFiles files;
  const DataKeys keys = TestVaultKeys();
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(std::string("Data\\") + kNamesIndexName);
  std::unique_ptr<File> sealed = SealForWriting(std::move(created.value()), keys, kNamesIndexName);
  if (!sealed->Write(bytes.data(), bytes.size()).ok() || !sealed->Close().ok()) __builtin_trap();
  VaultFileAccess vault(files, "Data");
  NoProgress progress;
  if (!vault.Unlock(keys, progress).ok()) __builtin_trap();
  vault.List("Data\\*");
  if (index) {
    for (const NamesIndexEntry& entry : index->entries) {
      const std::string path = "Data\\" + entry.name;
      vault.Exists(path);
      vault.PhysicalPathOf(path);
      vault.List(path + "\\*");
    }
  }
  vault.Lock();
  return 0;
}
