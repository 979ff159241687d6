// The start's scan for files of another computer (takeover/data_takeover.h) over an
// archive of many small containers, plain and encrypted: through the vault each
// container's header is a sealed file's header and first chunk, opened and
// authenticated. The scan runs on a thread of its own, so this is what the wait after
// the unlock may cost. Prints figures; judges none.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "entry/entry_format.h"
#include "system/owner_stamp.h"
#include "takeover/data_takeover.h"
#include "tests/support/slash_file_access.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

constexpr int kContainers = 5000;

bool WriteWholeFile(FileAccess& files, const std::string& path, const std::string& bytes) {
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(path);
  if (!created.ok()) return false;
  bool written = created.value()->Write(bytes.data(), bytes.size()).ok();
  return created.value()->Close().ok() && written;
}

void EnterFreshFolder(const std::string& path) {
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  if (system(command.c_str()) != 0 || chdir(path.c_str()) != 0) abort();
}

// Every tenth container comes from another disk, as after a move to a new computer.
bool WriteContainers(FileAccess& files) {
  const OwnerStamp local = StampOfSerial("LOCAL-DISK");
  const OwnerStamp other = StampOfSerial("OTHER-DISK");
  const std::string body(2000, 'b');
  for (int i = 0; i < kContainers; ++i) {
    std::string bytes = EncodeContainerHeader(i % 10 == 0 ? other : local);
    bytes += EncodeRecordHead({"file.txt", static_cast<std::uint32_t>(body.size()),
                               static_cast<std::uint32_t>(body.size()), 0x01D9'0000'0000'0000});
    bytes += body;
    if (!WriteWholeFile(files, "Data\\entry-" + std::to_string(i) + ".dpg", bytes)) return false;
  }
  return true;
}

// The scan as the start runs it, by Data's full path; microseconds per container.
double ScanMicroseconds(FileAccess& files, std::size_t& found) {
  const OwnStamps stamps{{StampOfSerial("LOCAL-DISK")}, StampOfSerial("LOCAL-DISK")};
  const std::string data = files.WorkingDirectory() + "\\Data";
  auto start = std::chrono::steady_clock::now();
  found = FindForeignFiles(files, data, stamps).size();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kContainers;
}

int Run() {
  const std::string root = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/folvane-scan-benchmark";
  SlashFileAccess platform;
  std::size_t found = 0;

  EnterFreshFolder(root + "/plain");
  if (!platform.CreateFolder("Data") || !WriteContainers(platform)) return 1;
  double plain = ScanMicroseconds(platform, found);
  std::printf("Take-over scan, %d containers, plain:     %7.1f us per container (%zu found)\n", kContainers, plain,
              found);

  EnterFreshFolder(root + "/encrypted");
  if (!platform.CreateFolder("Data")) return 1;
  VaultFileAccess vault(platform, "Data");
  NoProgress progress;
  DataKeys keys;
  if (!MakeDataKeys(keys)) return 1;
  if (!vault.Unlock(keys, progress).ok() || !WriteContainers(vault)) return 1;
  double sealed = ScanMicroseconds(vault, found);
  std::printf("Take-over scan, %d containers, encrypted: %7.1f us per container (%zu found)\n", kContainers, sealed,
              found);
  EnterFreshFolder(root);
  return 0;
}

}  // namespace
}  // namespace folvane

int main() { return folvane::Run(); }
