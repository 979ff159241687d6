// The search's match over 50,000 entry names of Chinese characters for one keystroke: the
// names that hold the text, then those it reads over in pinyin. The listing of Data is
// read once; each keystroke matches against it, as typing does when Data is quiet.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "catalogue/data_listing.h"
#include "system/codepage.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

constexpr int kEntries = 50000;

// Names of two to four GB2312 characters of both levels, one in ten with Latin letters
// and digits in front, as empty files in code page 936 bytes. Made once and kept.
void MakeFolder(const std::string& folder) {
  if (access((folder + "/complete").c_str(), F_OK) == 0) return;
  if (std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/Data'").c_str()) != 0) std::abort();
  std::mt19937 random(22);
  std::uniform_int_distribution<int> lead(0xB0, 0xF7), trail(0xA1, 0xFE), length(2, 4), latin(0, 9);
  for (int i = 0; i < kEntries; ++i) {
    std::string name = std::to_string(i);
    if (latin(random) == 0) name.insert(name.begin(), 'Q');
    for (int c = length(random); c > 0; --c) {
      name += static_cast<char>(lead(random));
      name += static_cast<char>(trail(random));
    }
    std::ofstream(folder + "/Data/" + name + ".dpg", std::ios::binary) << "DPG2";
  }
  std::ofstream(folder + "/complete") << "made";
}

void Keystroke(benchmark::State& state, const char* query) {
  const std::string folder = "bench-pinyin-" + std::to_string(kEntries);
  MakeFolder(folder);
  SlashFileAccess files;
  CFileList listing(folder + "/Data", files);
  listing.Refresh();
  const std::string pattern = FoldAsciiCase(query);
  std::size_t shown = 0;
  for (auto _ : state) {
    std::vector<std::string> names = listing.EntriesMatching(pattern);
    shown = names.size();
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK_CAPTURE(Keystroke, z, "z")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zs, "zs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zhangs, "zhangs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zhangsanfeng, "zhangsanfeng")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, digits_no_pinyin, "123")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace folvane
