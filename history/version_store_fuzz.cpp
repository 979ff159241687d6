#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "history/version_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/silent_user_interface.h"

// The store over an index of any bytes, beside a blob or two: every entry's history,
// every version read, the check of all, thinning and a save recorded on top. Nothing
// may crash, and a version handed out must be the bytes its hash names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  MemoryFiles files;
  files.files[kHistoryIndexPath] = std::string(reinterpret_cast<const char*>(data), size);
  files.files[BlobPathOf(*Sha256Of("blob"))] = "blob";
  files.files[BlobPathOf(*Sha256Of("other"))] = "not other";
  files.freeSpace = size * 3;
  SilentUserInterface ui;
  FakeClock clock;
  VersionStore store(files, ui, clock);
  const HistoryIndex index = DecodeHistoryIndex(files.files[kHistoryIndexPath]);
  for (const HistoryRecord& record : index.records) {
    for (const FileVersion& version : store.HistoryOfEntry(record.entry)) {
      std::vector<std::uint8_t> bytes;
      FileError error;
      if (store.ReadVersion(version, bytes, error) == VersionRead::Read &&
          Sha256Of(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) != version.state.hash) {
        __builtin_trap();
      }
      store.VersionsOfFile(record.entry, version.fileName);
    }
  }
  store.VerifyAll();
  store.Maintain();
  store.SaveEnded("e", true, {{"a", FileChange::Imported, std::nullopt, FileState{*Sha256Of("blob"), 4, 0}}});
  store.EntryDeleted("e");
  // An index of another format is never written over.
  if (index.verdict == HistoryIndexVerdict::WrongFormat &&
      files.files[kHistoryIndexPath] != std::string(reinterpret_cast<const char*>(data), size)) {
    __builtin_trap();
  }
  return 0;
}
