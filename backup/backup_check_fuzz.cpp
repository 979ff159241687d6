// The reading of a backup against arbitrary bytes, as the check and the restore read
// it: the ZIP's directory, the manifest, every file's bytes. It must never read or
// allocate beyond what the bytes hold, never hand a sink a byte of a backup that failed
// its directory or manifest, and never pass a name that would leave Data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/backup_files.h"
#include "backup/backup_reader.h"
#include "tests/support/memory_files.h"

namespace {

// Keeps nothing; checks what the reader promises of every file it hands over.
class CheckingSink final : public folvane::BackupSink {
 public:
  bool Begin(const folvane::ManifestFile& file) override {
    if (!folvane::IsSafeRelativeName(file.name)) std::abort();
    expected_ = file.size;
    written_ = 0;
    return true;
  }
  bool Write(std::string_view bytes) override {
    written_ += bytes.size();
    if (written_ > expected_) std::abort();
    return true;
  }
  bool End(bool matched) override {
    if (matched && written_ != expected_) std::abort();
    return true;
  }

 private:
  std::uint64_t expected_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  folvane::MemoryFiles files;
  files.files["t.zip"] = std::string(reinterpret_cast<const char*>(data), size);
  folvane::BackupCheck check = folvane::CheckBackup(files, "t.zip", {});
  CheckingSink sink;
  folvane::BackupReading reading = folvane::ReadBackup(files, "t.zip", {}, &sink);
  // The same bytes give the same verdict, with a sink or without.
  if (check.ok() != reading.check.ok()) std::abort();
  return 0;
}
