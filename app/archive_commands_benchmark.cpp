// A keystroke in the search box with 5,000 entries in Data (list the folder, filter,
// open the first match, fill the file list), and the statistics over 1,000 entries of
// 50 files each: the model's part, without windows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/archive_commands.h"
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
  std::string search;
  std::vector<std::string> entries;
  int selected = -1;
  std::size_t rows = 0;

  std::string SearchText() override { return search; }
  void SetSearchText(const std::string& text) override { search = text; }
  void ShowEntries(const std::vector<std::string>& names) override { entries = names; }
  int EntryCount() override { return static_cast<int>(entries.size()); }
  std::string EntryText(int index) override { return entries[static_cast<std::size_t>(index)]; }
  int SelectedEntry() override { return selected; }
  void SelectEntryItem(int index) override { selected = index; }
  void ClearFiles() override { rows = 0; }
  void AddFileRow(const FileRow&) override { ++rows; }
  std::vector<std::string> SelectedFileNames() override { return {}; }
  void SetProgressRange(int) override {}
  void SetProgress(int) override {}
  void ClearPreview() override {}
  std::optional<std::string> AskEntryName(const std::string&) override { return std::nullopt; }
  std::vector<std::string> ChooseFilesToImport() override { return {}; }
  std::optional<std::string> ChooseSavePath(const std::string&, const std::string&) override { return std::nullopt; }
  void OpenWithAssociatedApplication(const std::string&) override {}
};

// A fresh program folder under the working directory, with `entries` containers of
// `files` small files each, written directly in the container format.
void MakeProgramFolder(const std::string& name, int entries, int files) {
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
    std::ofstream("Data/entry-" + std::to_string(i) + ".dpg", std::ios::binary) << container;
  }
}

void BM_SearchKeystrokeWith5000Entries(benchmark::State& state) {
  const std::string home = SystemFileAccess().WorkingDirectory();
  MakeProgramFolder("bench-search", 5000, 20);
  SlashFileAccess files;
  SilentUserInterface ui;
  NullView view;
  {
    ArchiveCommands model(files, ui, view);
    // Typing "entry-4999" one letter at a time: each keystroke runs the whole filter.
    const std::string typed = "entry-4999";
    std::size_t length = 0;
    for (auto _ : state) {
      length = length % typed.size() + 1;
      view.search = typed.substr(0, length);
      model.FilterEntries();
      benchmark::DoNotOptimize(view.rows);
    }
    // The first match was opened and its files listed.
    state.counters["file rows"] = static_cast<double>(view.rows);
  }
  if (chdir(home.c_str()) != 0) std::abort();
}
BENCHMARK(BM_SearchKeystrokeWith5000Entries)->Unit(benchmark::kMillisecond);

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
