// A keystroke in the search box of the real Folvane.exe under Wine, with 500, 5,000 and
// 50,000 entries in Data: the text is set from this process, as typing does, and the
// program runs its filter inside the send. Each keystroke is timed alone (the handler)
// and with the repaint of what it invalidated (the entries list and the file list).
// Prints medians; judges nothing.
//
// Usage: archive_search_wine_benchmark [--entries=N ...] [--chinese] [LABEL=PROGRAM.exe ...];
// without programs the Folvane.exe beside this program, without sizes all three. Several
// programs are measured side by side on the same folders. With --chinese the entries
// are named in Chinese characters and digits, and the keystroke to all of them is typed
// in pinyin, so that it goes through the pinyin matcher for every name.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"

namespace folvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 7;
constexpr int kSizes[] = {500, 5000, 50000};

struct Program {
  std::string label;
  std::filesystem::path path;
};

struct Keystroke {
  const char* matches;
  const wchar_t* before;  // the text the list shows first, so that every measured keystroke changes the list
  const wchar_t* typed;
};

// Entry names entry-00000, entry-00001, ...: "entry-000" holds the first hundred.
const std::vector<Keystroke> kKeystrokes = {
    {"one", L"", L"entry-00042"},
    {"100", L"", L"entry-000"},
    {"all", L"entry-00042", L"entry-"},
};

// Entry names 文件00000, 文件00001, ...: no name holds "wenj", which reads over every one.
const std::vector<Keystroke> kChineseKeystrokes = {
    {"one", L"", L"\u6587\u4EF600042"},
    {"100", L"", L"\u6587\u4EF6000"},
    {"all", L"\u6587\u4EF600042", L"wenj"},
};

std::wstring EntryFileName(int index, bool chinese) {
  wchar_t name[32];
  swprintf(name, 32, chinese ? L"\u6587\u4EF6%05d.dpg" : L"entry-%05d.dpg", index);
  return name;
}

// Each entry holds one small file with a zero stamp, as exported entries come. Made
// once per size and kept between runs.
std::filesystem::path PreparedFolder(int entries, bool chinese) {
  std::filesystem::path folder =
      BuildFolder() / L"wine-bench" / ((chinese ? L"search-zh-" : L"search-") + std::to_wstring(entries));
  std::filesystem::path complete = folder / L"complete";
  if (std::filesystem::exists(complete)) return folder;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / L"Data");
  const std::string container =
      ContainerBytes(kZeroStamp, {MakeStoredFile("note.txt", "a note", UtcTime(2020, 1, 2, 3, 4, 5))});
  for (int i = 0; i < entries; ++i) {
    std::ofstream(folder / L"Data" / EntryFileName(i, chinese), std::ios::binary) << container;
  }
  std::ofstream(complete) << "made";
  // The program trusts its kept listing only for a folder that has been quiet a while.
  Sleep(3500);
  return folder;
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int EntriesShown(HWND main) {
  DWORD_PTR count = 0;
  SendMessageTimeoutW(GetDlgItem(main, IDL_ENTRIES), LB_GETCOUNT, 0, 0, SMTO_NORMAL, 60000, &count);
  return static_cast<int>(count);
}

// The send returns once the program's handler has run; the repaint then draws what the
// handler invalidated, each window in the program's own thread.
void SetSearchText(HWND search, const wchar_t* text) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 120000, &result);
}

void Repaint(HWND main) {
  RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
}

void MeasureProgram(const Program& program, int entries, bool chinese, const std::filesystem::path& folder) {
  std::filesystem::remove(folder / L"Folvane.exe");
  std::filesystem::copy_file(program.path, folder / L"Folvane.exe");
  RunningProgram running(folder / L"Folvane.exe", L"", folder);
  HWND main = AcceptAgreementForMainWindow(running);
  if (!main || !WaitUntil([&] { return EntriesShown(main) == entries; }, 120s)) {
    std::printf("%-8s %6d entries: the program did not come up with its entries\n", program.label.c_str(), entries);
    return;
  }
  HWND search = GetDlgItem(main, IDE_SEARCH);
  Repaint(main);
  for (const Keystroke& keystroke : chinese ? kChineseKeystrokes : kKeystrokes) {
    std::vector<double> handler, painted;
    int shown = 0;
    for (int i = 0; i < kRepeats; ++i) {
      SetSearchText(search, keystroke.before);
      Repaint(main);
      Clock::time_point start = Clock::now();
      SetSearchText(search, keystroke.typed);
      Clock::time_point handled = Clock::now();
      Repaint(main);
      Clock::time_point done = Clock::now();
      handler.push_back(Milliseconds(handled - start));
      painted.push_back(Milliseconds(done - start));
      shown = EntriesShown(main);
    }
    std::printf("%-8s %6d %-7s entries  %-3s match (%5d shown)   handler %8.2f ms   with repaint %8.2f ms\n",
                program.label.c_str(), entries, chinese ? "Chinese" : "ASCII", keystroke.matches, shown,
                Median(handler), Median(painted));
  }
  std::fflush(stdout);
}

struct Arguments {
  std::vector<int> sizes;
  bool chinese = false;
  std::vector<Program> programs;
};

Arguments ArgumentsOf(int argc, wchar_t** argv) {
  const std::wstring kEntries = L"--entries=";
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::wstring argument = argv[i];
    if (argument == L"--chinese") {
      arguments.chinese = true;
      continue;
    }
    if (argument.rfind(kEntries, 0) == 0) {
      arguments.sizes.push_back(std::stoi(argument.substr(kEntries.size())));
      continue;
    }
    std::size_t equals = argument.find(L'=');
    if (equals == std::wstring::npos) continue;
    arguments.programs.push_back({Cp936(argument.substr(0, equals)), argument.substr(equals + 1)});
  }
  if (arguments.sizes.empty()) arguments.sizes.assign(std::begin(kSizes), std::end(kSizes));
  if (arguments.programs.empty()) arguments.programs.push_back({"program", BuildFolder() / L"Folvane.exe"});
  return arguments;
}

}  // namespace
}  // namespace folvane::e2e

int wmain(int argc, wchar_t** argv) {
  using namespace folvane::e2e;
  Arguments arguments = ArgumentsOf(argc, argv);
  std::printf("Medians of %d keystrokes; each changes the list (from all entries, or from one for \"all\")\n",
              kRepeats);
  for (int entries : arguments.sizes) {
    std::filesystem::path folder = PreparedFolder(entries, arguments.chinese);
    for (const Program& program : arguments.programs) MeasureProgram(program, entries, arguments.chinese, folder);
  }
  return 0;
}
