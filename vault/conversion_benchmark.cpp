// The conversion of a whole archive: 1 GiB in 300 files of varied sizes, in a program
// folder of its own under the working directory, encrypted and then decrypted again,
// beside a plain copy of the same archive by the same code (the cost of the copy
// itself). Each figure includes flushing every file to the disk. Prints figures; judges
// none.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "system/crypto.h"
#include "tests/support/slash_file_access.h"
#include "vault/conversion.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

// The whole archive is 1 GiB; FileSizes splits exactly this many bytes over kFileCount files, so
// the MiB/s figures in Report divide by the true amount copied.
constexpr std::uint64_t kArchiveBytes = 1ull << 30;
constexpr int kFileCount = 300;

// Removes and recreates path, then makes it the working directory, aborting if any of this fails,
// so "Data" and its converting and unconverted folders all land inside it.
void EnterFreshFolder(const std::string& path) {
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  if (system(command.c_str()) != 0 || chdir(path.c_str()) != 0) abort();
}

// Sizes from a few bytes to tens of MiB, as containers come, adding up to the whole.
std::vector<std::uint64_t> FileSizes() {
  // The fixed seed gives the same sizes on every run. Each weight is e to a uniform value in [0,
  // 9], so one file can be up to about 8100 times the size of another.
  std::mt19937_64 random(34);
  std::vector<double> weights(kFileCount);
  double sum = 0;
  for (double& weight : weights) sum += weight = std::exp(std::uniform_real_distribution<double>(0, 9)(random));
  std::vector<std::uint64_t> sizes;
  std::uint64_t given = 0;
  // The first 299 files get their share of the total, truncated to whole bytes. The last file
  // takes whatever remains, so the sizes add up to kArchiveBytes exactly despite the truncation.
  for (int i = 0; i + 1 < kFileCount; ++i) {
    sizes.push_back(static_cast<std::uint64_t>(kArchiveBytes * weights[i] / sum));
    given += sizes.back();
  }
  sizes.push_back(kArchiveBytes - given);
  return sizes;
}

bool WriteArchive(FileAccess& files) {
  if (!files.CreateFolder("Data")) return false;
  std::mt19937_64 random(1);
  // The block holds 2^17 words, which is 1 MiB, and is refilled before each write. Each step is
  // capped at that size, so a 2.5 MiB file is written as 1 MiB, 1 MiB and then 0.5 MiB.
  std::vector<std::uint64_t> block(1 << 17);
  int number = 0;
  for (std::uint64_t size : FileSizes()) {
    FileResult<std::unique_ptr<File>> created =
        files.CreateForWriting("Data\\entry-" + std::to_string(number++) + ".dpg");
    if (!created.ok()) return false;
    for (std::uint64_t left = size; left > 0;) {
      for (std::uint64_t& word : block) word = random();
      std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size() * 8));
      if (!created.value()->Write(block.data(), step).ok()) return false;
      left -= step;
    }
    if (!created.value()->Close().ok()) return false;
  }
  return true;
}

bool Report(const char* label, const ConversionResult& result, std::chrono::steady_clock::duration took) {
  if (!result.status.ok()) {
    std::fprintf(stderr, "%s failed at %s: %u\n", label, result.failedPath.c_str(), result.status.error().code);
    return false;
  }
  double seconds = std::chrono::duration<double>(took).count();
  std::printf("%-36s %8.2f s %9.1f MiB/s\n", label, seconds, kArchiveBytes / 1048576.0 / seconds);
  return true;
}

template <typename Convert>
bool Timed(const char* label, Convert convert) {
  // Flushing the disk before the clock starts keeps the previous step's pending writes out of this
  // step's time.
  std::system("sync");
  auto start = std::chrono::steady_clock::now();
  ConversionResult result = convert();
  return Report(label, result, std::chrono::steady_clock::now() - start);
}

int Run() {
  char folder[] = "conversion-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  EnterFreshFolder(folder);
  SlashFileAccess files;
  if (!WriteArchive(files)) {
    std::fprintf(stderr, "cannot write the archive\n");
    return 1;
  }
  std::printf("Archive: %d files, %.1f MiB\n", kFileCount, kArchiveBytes / 1048576.0);

  ConversionTarget encrypted;
  encrypted.kind = ConversionTarget::Kind::Encrypted;
  std::optional<std::string> code = NewRecoveryCode();
  if (!code || !MakeDataKeys(encrypted.keys) || !WrapKeys(encrypted.keys, "password", *code, encrypted.header)) {
    std::fprintf(stderr, "cannot make the keys\n");
    return 1;
  }
  NoProgress unwatched;
  // The plain copy runs first as the baseline. Because of &&, each later conversion runs only if
  // the earlier one succeeded.
  bool ok = Timed("copy, plain to plain", [&] { return ConvertArchive(files, files, "Data", {}, unwatched); }) &&
            Timed("encrypt", [&] { return ConvertArchive(files, files, "Data", encrypted, unwatched); });
  if (ok) {
    // The source for decrypting must read the encrypted archive, so it goes through a vault
    // unlocked with the keys the encrypt step sealed under.
    VaultFileAccess vault(files, "Data");
    ok = vault.Unlock(encrypted.keys, unwatched).ok() &&
         Timed("decrypt", [&] { return ConvertArchive(vault, files, "Data", {}, unwatched); });
  }
  // The program leaves the temporary folder before removing it with everything written there.
  if (chdir("..") != 0) return 1;
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace folvane

int main() { return folvane::Run(); }
