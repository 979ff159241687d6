// The vault's cost on an archive of 50,000 entries: unlocking with its index, and with
// both copies of the index lost (every sealed file's header read); one listing of the
// containers, as the catalogue makes at each change, beside the platform's listing of
// the same folder; opening and reading a small file, beside the same through the
// platform alone; one new file among the 50,000 (its name written into the index
// first); and 1,000 new files, each name in the index before its file is made, or all of
// them written into it once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "system/progress.h"
#include "tests/support/slash_file_access.h"
#include "tests/support/vault_files.h"
#include "vault/sealed_file.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

constexpr int kEntries = 50000;
constexpr std::size_t kSmallFile = 4096;

const std::string& Folder() {
  static const std::string folder = "bench-vault-" + std::to_string(kEntries) + "/Data";
  return folder;
}

// Sealed containers of 4 KiB each, written straight under their physical names, then an
// index made by a first unlock. Made once and kept.
void MakeArchive() {
  const std::string top = "bench-vault-" + std::to_string(kEntries);
  if (access((top + "/complete").c_str(), F_OK) == 0) return;
  if (std::system(("rm -rf '" + top + "' && mkdir -p '" + Folder() + "' '" + top + "/Plain'").c_str()) != 0) {
    std::abort();
  }
  SlashFileAccess platform;
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  VaultFileAccess vault(platform, Folder());
  if (!vault.Unlock(keys, progress).ok()) std::abort();
  const std::string contents(kSmallFile, 'c');
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = "entry " + std::to_string(i) + ".dpg";
    const std::string physical = *vault.PhysicalPathOf(Folder() + "\\" + name);
    FileResult<std::unique_ptr<File>> created = platform.CreateForWriting(physical);
    if (!created.ok()) std::abort();
    std::unique_ptr<File> sealed = SealForWriting(std::move(created.value()), keys, name);
    if (!sealed->Write(contents.data(), contents.size()).ok() || !sealed->Close().ok()) std::abort();
  }
  if (!WriteWholeFile(platform, top + "/Plain/small.dpg", contents).ok()) std::abort();
  VaultFileAccess indexing(platform, Folder());
  if (!indexing.Unlock(keys, progress).ok()) std::abort();
  indexing.Lock();
  FILE* complete = std::fopen((top + "/complete").c_str(), "w");
  std::fclose(complete);
}

void UnlockWithIndex(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  for (auto _ : state) {
    VaultFileAccess vault(platform, Folder());
    if (!vault.Unlock(keys, progress).ok()) state.SkipWithError("unlock failed");
  }
  state.counters["entries"] = kEntries;
}

// Each round loses both copies first; the unlock reads every header and writes the
// index again.
void UnlockWithBothIndexCopiesLost(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  const DataKeys keys = TestVaultKeys();
  NoProgress progress;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove((Folder() + "/" + kNamesIndexName).c_str());
    std::remove((Folder() + "/" + kSecondNamesIndexName).c_str());
    state.ResumeTiming();
    VaultFileAccess vault(platform, Folder());
    if (!vault.Unlock(keys, progress).ok()) state.SkipWithError("unlock failed");
  }
}

void ListContainers(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  NoProgress progress;
  VaultFileAccess vault(platform, Folder());
  if (!vault.Unlock(TestVaultKeys(), progress).ok()) state.SkipWithError("unlock failed");
  std::size_t listed = 0;
  for (auto _ : state) listed = vault.List(Folder() + "\\*.dpg").size();
  state.counters["listed"] = static_cast<double>(listed);
}

// What the platform alone takes to list the same folder: most of the vault's listing.
void ListPhysicalFolder(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  std::size_t listed = 0;
  for (auto _ : state) listed = platform.List(Folder() + "/*").size();
  state.counters["listed"] = static_cast<double>(listed);
}

void ReadSmallFile(benchmark::State& state, FileAccess& files, const std::string& path) {
  char buffer[kSmallFile];
  for (auto _ : state) {
    FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersOnly);
    if (!opened.ok() || !opened.value()->Read(0, buffer, sizeof buffer).ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer);
  }
}

void OpenAndReadSealed(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  NoProgress progress;
  VaultFileAccess vault(platform, Folder());
  if (!vault.Unlock(TestVaultKeys(), progress).ok()) state.SkipWithError("unlock failed");
  ReadSmallFile(state, vault, Folder() + "\\entry 777.dpg");
}

void OpenAndReadPlain(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  ReadSmallFile(state, platform, "bench-vault-" + std::to_string(kEntries) + "/Plain/small.dpg");
}

// New names, each written into the index before its file is made (the crash rule), or
// all of them at once as a conversion writes its new archive.
void WriteNewFiles(benchmark::State& state, bool deferred) {
  SlashFileAccess platform;
  NoProgress progress;
  const std::string folder = "bench-vault-new/Data";
  for (auto _ : state) {
    state.PauseTiming();
    if (std::system("rm -rf bench-vault-new && mkdir -p bench-vault-new/Data") != 0) std::abort();
    VaultFileAccess vault(platform, folder);
    if (!vault.Unlock(TestVaultKeys(), progress).ok()) state.SkipWithError("unlock failed");
    if (deferred) vault.DeferIndexWrites();
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) {
      if (!WriteWholeFile(vault, folder + "\\entry " + std::to_string(i) + ".dpg", "DPG2").ok()) {
        state.SkipWithError("write failed");
      }
    }
    if (!vault.WriteIndex().ok()) state.SkipWithError("index failed");
  }
}
// A new name in the archive of 50,000: what the crash rule costs one save that makes a
// file (a new entry, a new blob of the version store).
void OneNewFileAmong50000(benchmark::State& state) {
  MakeArchive();
  SlashFileAccess platform;
  NoProgress progress;
  VaultFileAccess vault(platform, Folder());
  if (!vault.Unlock(TestVaultKeys(), progress).ok()) state.SkipWithError("unlock failed");
  int made = 0;
  for (auto _ : state) {
    const std::string path = Folder() + "\\new " + std::to_string(made++) + ".dpg";
    if (!WriteWholeFile(vault, path, "DPG2").ok()) state.SkipWithError("write failed");
    state.PauseTiming();
    vault.Delete(path);
    state.ResumeTiming();
  }
  vault.Lock();
}

void NewFilesEachWithTheIndex(benchmark::State& state) { WriteNewFiles(state, false); }
void NewFilesWithOneIndexWrite(benchmark::State& state) { WriteNewFiles(state, true); }

BENCHMARK(UnlockWithIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(UnlockWithBothIndexCopiesLost)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ListContainers)->Unit(benchmark::kMillisecond);
BENCHMARK(ListPhysicalFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndReadSealed)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenAndReadPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneNewFileAmong50000)->Unit(benchmark::kMillisecond);
BENCHMARK(NewFilesEachWithTheIndex)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NewFilesWithOneIndexWrite)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace folvane
