// A keystroke in the search box with 500, 5,000 and 50,000 entries in Data (the listing
// when Data changed, the filter, opening the first match, filling the file list), and
// the statistics over 1,000 entries of 50 files each: the model's part, without windows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/archive_commands.h"
#include "entry/entry_format.h"
#include "system/owner_stamp.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/silent_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

class NullView final : public ArchiveView {
 public:
  std::vector<std::string> entries;
  std::size_t rows = 0;

  void ShowSearchText(const std::string&) override {}
  void ShowEntries(const std::vector<std::string>& names, int) override { entries = names; }
  void SelectEntryRow(int) override {}
  void ShowFiles(const std::vector<FileRow>& shown) override { rows = shown.size(); }
  void SetProgressRange(int) override {}
  void SetProgress(int) override {}
  void ShowPreview(std::optional<Picture>) override {}
  std::optional<std::string> AskEntryName(const std::string&) override { return std::nullopt; }
  FilesToImport ChooseFilesToImport() override { return {}; }
  std::optional<std::string> ChooseSavePath(const std::string&, const std::string&) override { return std::nullopt; }
  void OpenWithAssociatedApplication(const std::string&) override {}
  std::vector<CopyChoice> ChooseForLeftCopies(const std::vector<LeftCopy>&) override { return {}; }
  void ShowVersionHistory(VersionHistory&) override {}
};

// A fresh program folder under the working directory, with `entries` containers of
// `files` small files each, written directly in the container format; entry numbers
// are written with the printf format given.
void MakeProgramFolder(const std::string& name, int entries, int files, const char* numberFormat = "%d") {
  std::string command = "rm -rf '" + name + "' && mkdir -p '" + name + "/Data'";
  if (std::system(command.c_str()) != 0 || chdir(name.c_str()) != 0) std::abort();
  SetProgramFolder(SystemFileAccess().WorkingDirectory());
  SetNativeDiskSerial("BENCH-DISK");
  std::string container = EncodeContainerHeader(MakeOwnerStamp());
  for (int i = 0; i < files; ++i) {
    std::string data(static_cast<std::size_t>(512 + i * 97 % 4096), 'x');
    container += EncodeRecordHead({"note-" + std::to_string(i) + ".txt", static_cast<std::uint32_t>(data.size()),
                                   static_cast<std::uint32_t>(data.size()), 129438076290000000ull}) +
                 data;
  }
  for (int i = 0; i < entries; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, numberFormat, i);
    std::ofstream("Data/entry-" + std::string(number) + ".dpg", std::ios::binary) << container;
  }
}

// Entries entry-00000, entry-00001, ... of one small file each; the keystroke gives one,
// a hundred or all entries (matches equal to entries), each time from another list (all entries, or one for "all"),
// as the benchmark of the real program under Wine does.
void BM_SearchKeystroke(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const int matches = static_cast<int>(state.range(1));
  const std::string home = SystemFileAccess().WorkingDirectory();
  MakeProgramFolder("bench-search-" + std::to_string(entries), entries, 1, "%05d");
  const std::string typed = matches == 1 ? "entry-00042" : matches == 100 ? "entry-000" : "entry-";
  const std::string before = matches == entries ? "entry-00042" : "";
  SlashFileAccess files;
  SilentUserInterface ui;
  NullView view;
  {
    ArchiveCommands model(files, ui, view);
    for (auto _ : state) {
      state.PauseTiming();
      model.FilterEntries(before);
      state.ResumeTiming();
      model.FilterEntries(typed);
      benchmark::DoNotOptimize(view.rows);
    }
    state.counters["shown"] = static_cast<double>(view.entries.size());
    state.counters["file rows"] = static_cast<double>(view.rows);
  }
  if (chdir(home.c_str()) != 0) std::abort();
}
BENCHMARK(BM_SearchKeystroke)
    ->ArgNames({"entries", "matches"})
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
      for (int entries : {500, 5000, 50000}) {
        for (int matches : {1, 100, entries}) benchmark->Args({entries, matches});
      }
    })
    ->Unit(benchmark::kMillisecond);

void BM_StatisticsOf1000EntriesOf50Files(benchmark::State& state) {
  const std::string home = SystemFileAccess().WorkingDirectory();
  MakeProgramFolder("bench-statistics", 1000, 50);
  SlashFileAccess files;
  SilentUserInterface ui;
  NullView view;
  {
    ArchiveCommands model(files, ui, view);
    for (auto _ : state) model.ShowStatistics();
  }
  if (chdir(home.c_str()) != 0) std::abort();
}
BENCHMARK(BM_StatisticsOf1000EntriesOf50Files)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace folvane
