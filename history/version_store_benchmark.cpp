// The cost of the history: a save of a 900 MiB entry of 200 files with one 1 MiB file
// changed, with and without the version store (time and the store's growth), and 100
// saves that each change one 100 KB file of a 10 MB entry (growth, and every version
// read back byte for byte). The files of the large entry come from the folder given
// (scripts/run-benchmarks.sh makes them). Prints figures; judges none.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "history/version_store.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/fake_clock.h"

namespace folvane {
namespace {

// Yes to the overwrite question: each save puts a changed file in place of its old one.
class YesUserInterface final : public UserInterface {
 public:
  Answer Ask(Buttons, const std::string&) override { return Answer::Yes; }
  void ShowFileError(const std::string&) override {}
};

// A program folder of its own under the working directory.
void EnterFreshFolder(const std::string& path) {
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  if (system(command.c_str()) != 0 || chdir(path.c_str()) != 0) abort();
  SetProgramFolder(SystemFileAccess().WorkingDirectory());
  SetNativeDiskSerial("BENCH-DISK");
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return paths;
  while (dirent* item = readdir(directory)) {
    if (item->d_name[0] != '.') paths.push_back(folder + "/" + item->d_name);
  }
  closedir(directory);
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::uint64_t SizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// Native paths keep their backslashes: the store's files are the names that start so.
std::uint64_t StoreBytes() {
  std::uint64_t bytes = 0;
  for (const FolderItem& item : SystemFileAccess().List("*")) {
    if (item.name.starts_with(std::string(kHistoryFolder) + "\\")) bytes += SizeOf(item.name);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MiB(std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// Puts `source` in place of the stored file of its name and saves; the seconds it took.
double SaveReplacing(const std::string& source, VersionStore* store) {
  YesUserInterface ui;
  auto start = std::chrono::steady_clock::now();
  EntryPackage entry("e", SystemFileAccess(), ui);
  entry.KeepHistoryIn(store);
  entry.AddFile(source);
  entry.CloseEntry();
  return Seconds(start);
}

void LargeEntry(const std::string& filesFolder, const std::string& home) {
  const std::vector<std::string> paths = FilesIn(filesFolder);
  // A file of exactly 1 MiB is the one that changes.
  auto changed = std::find_if(paths.begin(), paths.end(), [](const std::string& p) { return SizeOf(p) == 1 << 20; });
  if (paths.empty() || changed == paths.end()) {
    std::printf("large entry: no files of 1 MiB in %s\n", filesFolder.c_str());
    return;
  }
  EnterFreshFolder(home + "/bench-history-large");
  YesUserInterface ui;
  {
    EntryPackage entry("e", SystemFileAccess(), ui);
    for (const std::string& path : paths) entry.AddFile(path);
    entry.CloseEntry();
  }
  const std::string name = changed->substr(changed->find_last_of('/') + 1);
  std::string bytes = ReadFile(*changed);
  FakeClock clock;
  VersionStore store(SystemFileAccess(), ui, clock);
  std::vector<double> without, with;
  std::uint64_t growth = 0;
  const int rounds = 5;
  // Alternating, so that the disk's and the page cache's moods fall on both alike.
  for (int round = 0; round < 2 * rounds; ++round) {
    bytes[static_cast<std::size_t>(round)] ^= 0x5A;
    mkdir("changed", 0755);
    WriteFile("changed/" + name, bytes);
    const bool keeping = round % 2 == 1;
    const std::uint64_t before = StoreBytes();
    clock.now.minute = (clock.now.minute + 6) % 60;
    clock.now.hour += clock.now.minute < 6;
    double seconds = SaveReplacing("changed/" + name, keeping ? &store : nullptr);
    (keeping ? with : without).push_back(seconds);
    if (keeping) growth = std::max(growth, StoreBytes() - before);
  }
  std::sort(without.begin(), without.end());
  std::sort(with.begin(), with.end());
  const double withoutMedian = without[rounds / 2];
  const double withMedian = with[rounds / 2];
  std::printf("900 MiB entry (%zu files, %.1f MiB), one 1 MiB file changed, median of %d saves each\n", paths.size(),
              MiB(SizeOf("Data\\e.dpg")), rounds);
  std::printf("  save without history   %8.3f s\n", withoutMedian);
  std::printf("  save with history      %8.3f s\n", withMedian);
  std::printf("  ratio                  %8.3f x   (at most 1.1 x)\n", withMedian / withoutMedian);
  std::printf("  store growth per save  %8.3f MiB (at most 1.1 MiB)\n", MiB(growth));
  if (chdir(home.c_str()) != 0) abort();
  std::system(("rm -rf '" + home + "/bench-history-large'").c_str());
}

// Built piece by piece: GCC 12 sees an overlap that is not there in "f" + ... + ".bin".
std::string SmallFileName(int i) {
  std::string name = "f";
  name += std::to_string(i);
  name += ".bin";
  return name;
}

void ManySmallSaves(const std::string& home) {
  EnterFreshFolder(home + "/bench-history-small");
  YesUserInterface ui;
  std::mt19937 random(33);
  const auto randomBytes = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  constexpr int kFiles = 100;
  constexpr std::size_t kFileSize = 100 * 1000;
  mkdir("src", 0755);
  std::map<std::string, std::string> current;
  {
    EntryPackage entry("e", SystemFileAccess(), ui);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = SmallFileName(i);
      current[name] = randomBytes(kFileSize);
      WriteFile("src/" + name, current[name]);
      entry.AddFile("src/" + name);
    }
    entry.CloseEntry();
  }
  FakeClock clock;
  VersionStore store(SystemFileAccess(), ui, clock);
  // Every earlier content of every file, by its hash.
  std::map<Sha256Digest, std::string> earlier;
  const std::uint64_t container = SizeOf("Data\\e.dpg");
  auto start = std::chrono::steady_clock::now();
  for (int save = 0; save < 100; ++save) {
    const std::string name = SmallFileName(static_cast<int>(random() % kFiles));
    earlier[*Sha256Of(current[name])] = current[name];
    current[name] = randomBytes(kFileSize);
    WriteFile("src/" + name, current[name]);
    // Six minutes apart: all within the day, where the ladder keeps every version.
    clock.now.minute += 6;
    if (clock.now.minute >= 60) {
      clock.now.minute -= 60;
      ++clock.now.hour;
    }
    SaveReplacing("src/" + name, &store);
  }
  const double seconds = Seconds(start);
  int versions = 0, restored = 0;
  for (const FileVersion& version : store.HistoryOfEntry("e")) {
    if (version.current) continue;
    ++versions;
    std::vector<std::uint8_t> bytes;
    FileError error;
    auto known = earlier.find(version.state.hash);
    if (store.ReadVersion(version, bytes, error) == VersionRead::Read && known != earlier.end() &&
        std::string(bytes.begin(), bytes.end()) == known->second) {
      ++restored;
    }
  }
  std::printf("10 MB entry (%d files of 100 KB, %.1f MB), 100 saves each changing one file\n", kFiles,
              static_cast<double>(container) / 1e6);
  std::printf("  100 saves              %8.3f s\n", seconds);
  std::printf("  store growth           %8.3f MB  (at most 11 MB)\n", static_cast<double>(StoreBytes()) / 1e6);
  std::printf("  earlier versions       %8d     restored byte for byte: %d\n", versions, restored);
  if (chdir(home.c_str()) != 0) abort();
  std::system(("rm -rf '" + home + "/bench-history-small'").c_str());
}

}  // namespace
}  // namespace folvane

int main(int argc, char** argv) {
  const std::string home = folvane::SystemFileAccess().WorkingDirectory();
  folvane::ManySmallSaves(home);
  if (argc > 1) {
    folvane::LargeEntry(argv[1], home);
  } else {
    std::printf("900 MiB entry: no folder of files given\n");
  }
  return 0;
}
