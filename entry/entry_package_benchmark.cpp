// Opening an entry of many files, and saving a large one. The files of the save come
// from the folder in FOLVANE_BENCH_FILES (scripts/run-benchmarks.sh makes them and
// measures cp and 7z on the same files).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/silent_user_interface.h"

namespace folvane {
namespace {

// A program folder of its own under the working directory the script chose.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) : path_(Join(Cwd(), name)) {
    std::string command = "rm -rf '" + path_ + "' && mkdir -p '" + path_ + "'";
    if (system(command.c_str()) != 0) abort();
    if (chdir(path_.c_str()) != 0) abort();
    SetProgramFolder(SystemFileAccess().WorkingDirectory());
    SetNativeDiskSerial("BENCH-DISK");
  }

 private:
  static std::string Cwd() { return SystemFileAccess().WorkingDirectory(); }
  static std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }
  std::string path_;
};

long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void BM_OpenEntryOf10000Files(benchmark::State& state) {
  const std::string home = SystemFileAccess().WorkingDirectory();
  BenchFolder folder("bench-open");
  std::string bytes = EncodeContainerHeader(StampOfSerial("BENCH-DISK"));
  for (int i = 0; i < 10000; ++i) {
    std::string data(static_cast<std::size_t>(100 + (i * 37) % 900), 'x');
    bytes += EncodeRecordHead({"file-" + std::to_string(i) + ".txt", static_cast<std::uint32_t>(data.size()),
                               static_cast<std::uint32_t>(data.size()), 129438076290000000ull}) +
             data;
  }
  std::ofstream("Data\\e.dpg", std::ios::binary) << bytes;
  SilentUserInterface ui;
  for (auto _ : state) {
    EntryPackage entry("e", SystemFileAccess(), ui);
    if (entry.FileCount() != 10000) state.SkipWithError("wrong file count");
    benchmark::DoNotOptimize(entry.FileCount());
  }
  state.counters["container_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
  if (chdir(home.c_str()) != 0) abort();
}
BENCHMARK(BM_OpenEntryOf10000Files)->Unit(benchmark::kMillisecond);

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return paths;
  while (dirent* item = readdir(directory)) {
    if (item->d_name[0] != '.') paths.push_back(folder + "/" + item->d_name);
  }
  closedir(directory);
  return paths;
}

// Queues every file and closes the entry, which writes, flushes and replaces the container.
void BM_SaveLargeEntry(benchmark::State& state) {
  const char* source = getenv("FOLVANE_BENCH_FILES");
  if (!source) {
    state.SkipWithError("FOLVANE_BENCH_FILES names no folder of files");
    return;
  }
  const std::vector<std::string> paths = FilesIn(source);
  const std::string home = SystemFileAccess().WorkingDirectory();
  BenchFolder folder("bench-save");
  SilentUserInterface ui;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    unlink("Data\\e.dpg");
    EntryPackage entry("e", SystemFileAccess(), ui);
    state.ResumeTiming();
    // The native paths hold "/"; the name is what follows the last separator of either kind.
    for (const std::string& path : paths) entry.AddFile(path);
    bytes = 0;
    for (int i = 0; i < entry.FileCount(); ++i) bytes += entry.FileSize(i);
    entry.CloseEntry();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["files"] = static_cast<double>(paths.size());
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentMiB());
  unlink("Data\\e.dpg");
  if (chdir(home.c_str()) != 0) abort();
}
BENCHMARK(BM_SaveLargeEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace folvane

BENCHMARK_MAIN();
