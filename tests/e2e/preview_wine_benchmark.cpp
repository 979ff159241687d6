// The preview of the real Folvane.exe under Wine, with large photos: from the click on a
// row to its picture in the frame; the longest wait of a message sent to the window while
// the picture loads; a range of 30 photos selected at once and then one clicked; and the
// private bytes the program keeps after previewing a very large photo and then a small
// picture. Prints medians; judges nothing.
//
// Usage: preview_wine_benchmark PHOTO.jpg LARGE.jpg SMALL.png [LABEL=PROGRAM.exe ...];
// without programs the Folvane.exe beside this program. Several programs are measured
// side by side on the same folder.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"
#include "tests/support/window_pixels.h"

namespace folvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 5;
constexpr int kPhotos = 30;

struct Program {
  std::string label;
  std::filesystem::path path;
};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::wstring PhotoName(int index) {
  wchar_t name[32];
  swprintf(name, 32, L"photo-%02d.jpg", index);
  return name;
}

// The entry "photos" with 30 copies of the photo, and the entry "zzz" with the large photo
// and the small picture, written straight into container files.
std::filesystem::path PreparedFolder(const std::filesystem::path& photo, const std::filesystem::path& large,
                                     const std::filesystem::path& small) {
  std::filesystem::path folder = BuildFolder() / L"wine-bench" / L"preview";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / L"Data");
  const std::uint64_t time = UtcTime(2024, 5, 6, 7, 8, 9);
  const std::string photoBytes = ReadBytes(photo);
  std::vector<StoredFile> files;
  for (int i = 0; i < kPhotos; ++i) files.push_back(MakeStoredFile(Cp936(PhotoName(i)), photoBytes, time));
  WriteBytes(folder / L"Data" / L"photos.dpg", ContainerBytes(kZeroStamp, files));
  WriteBytes(folder / L"Data" / L"zzz.dpg",
             ContainerBytes(kZeroStamp, {MakeStoredFile("large.jpg", ReadBytes(large), time),
                                         MakeStoredFile("small.png", ReadBytes(small), time)}));
  return folder;
}

// The frame shows a picture when its corners are not the black of "无预览".
bool ShowsPicture(HWND frame) {
  Screenshot shot = CaptureClient(frame, PixelSource::Screen);
  if (shot.width <= 8) return false;
  return shot.At(1, 1) != kBlack || shot.At(shot.width - 2, shot.height - 2) != kBlack;
}

bool ShowsNoPreview(HWND frame) {
  Screenshot shot = CaptureClient(frame, PixelSource::Screen);
  return shot.width > 8 && shot.At(1, 1) == kBlack && shot.RedPixels() > 20;
}

// Waits until the frame shows a picture, looking every 5 ms (a look reads the screen,
// which costs the machine's time too); the time from start, or a negative figure when
// it never did.
double UntilPicture(HWND frame, Clock::time_point start, Duration timeout = 120s) {
  while (Clock::now() - start < timeout) {
    if (ShowsPicture(frame)) return Milliseconds(Clock::now() - start);
    Sleep(5);
  }
  return -1;
}

// From another thread: sends the window an empty message again and again and keeps the
// longest time the window took to answer, until told to stop.
class Prober {
 public:
  explicit Prober(HWND window)
      : thread_([this, window] {
          while (!stop_.load()) {
            Clock::time_point start = Clock::now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
            longest_ = std::max(longest_.load(), Milliseconds(Clock::now() - start));
            Sleep(5);
          }
        }) {}
  double Stop() {
    stop_.store(true);
    thread_.join();
    return longest_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

// Opens the entry of that name, which shows "无预览" with no row selected.
void OpenEntry(HWND main, HWND frame, const std::wstring& name) {
  HWND entries = GetDlgItem(main, IDL_ENTRIES);
  std::vector<std::wstring> names = ListBoxItems(entries);
  int index = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  ClickListBoxItem(entries, index);
  WaitUntil([&] { return ShowsNoPreview(frame); }, 60s);
}

std::size_t PrivateBytes(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  BOOL read = GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  CloseHandle(process);
  // The commit charge; Wine fills PagefileUsage and leaves PrivateUsage zero, Windows gives
  // both the same.
  return read ? std::max(counters.PrivateUsage, counters.PagefileUsage) : 0;
}

void MeasureProgram(const Program& program, const std::filesystem::path& folder) {
  std::filesystem::remove(folder / L"Folvane.exe");
  std::filesystem::copy_file(program.path, folder / L"Folvane.exe");
  RunningProgram running(folder / L"Folvane.exe", L"", folder);
  HWND main = AcceptAgreementForMainWindow(running);
  HWND list = main ? GetDlgItem(main, IDL_FILES) : nullptr;
  HWND frame = main ? GetDlgItem(main, IDF_PREVIEW) : nullptr;
  if (main) WaitUntil([&] { return ListBoxItems(GetDlgItem(main, IDL_ENTRIES)).size() == 2; }, 120s);
  if (main) OpenEntry(main, frame, L"photos");
  if (!main || !WaitUntil([&] { return ListViewRows(list, 1).size() == kPhotos; }, 120s)) {
    std::printf("%-8s the program did not come up with its photos\n", program.label.c_str());
    return;
  }
  const std::size_t baseline = PrivateBytes(running.Id());

  std::vector<double> click, longestWait, range;
  for (int i = 0; i < kRepeats; ++i) {
    // A program that decodes every row of the range on the window's thread takes long.
    const bool rangeToo = i < 3;
    OpenEntry(main, frame, L"photos");
    Prober prober(main);
    Clock::time_point start = Clock::now();
    SelectListViewRow(list, i);
    click.push_back(UntilPicture(frame, start));
    longestWait.push_back(prober.Stop());

    if (!rangeToo) continue;
    OpenEntry(main, frame, L"photos");
    start = Clock::now();
    SelectAllListViewRows(list);
    SelectListViewRow(list, kPhotos - 1 - i);
    range.push_back(UntilPicture(frame, start));
  }
  std::printf("%-8s a 6000 x 4000 photo: click to picture %8.1f ms; longest answer meanwhile %8.1f ms\n",
              program.label.c_str(), Median(click), Median(longestWait));
  std::printf("%-8s 30 photos selected at once, then one clicked: to its picture %8.1f ms\n", program.label.c_str(),
              Median(range));

  OpenEntry(main, frame, L"zzz");
  const std::size_t cleared = PrivateBytes(running.Id());
  SelectListViewRow(list, 0);  // large.jpg
  UntilPicture(frame, Clock::now());
  SelectListViewRow(list, 1);  // small.png
  Sleep(500);
  WaitUntil([&] { return ShowsPicture(frame); }, 60s);
  const std::size_t after = PrivateBytes(running.Id());
  std::printf(
      "%-8s private bytes: at start %.1f MiB, before the large photo %.1f MiB, after it and a small "
      "picture %.1f MiB (%+.1f MiB over the start)\n",
      program.label.c_str(), baseline / 1048576.0, cleared / 1048576.0, after / 1048576.0,
      (static_cast<double>(after) - static_cast<double>(baseline)) / 1048576.0);
  std::fflush(stdout);
  CloseAndQuit(running.Id(), main);
}

int Run(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: preview_wine_benchmark PHOTO.jpg LARGE.jpg SMALL.png [LABEL=PROGRAM.exe ...]\n");
    return 2;
  }
  std::vector<Program> programs;
  for (int i = 4; i < argc; ++i) {
    std::wstring argument = argv[i];
    std::size_t equals = argument.find(L'=');
    if (equals != std::wstring::npos)
      programs.push_back({Cp936(argument.substr(0, equals)), argument.substr(equals + 1)});
  }
  if (programs.empty()) programs.push_back({"today", BuildFolder() / L"Folvane.exe"});
  const std::filesystem::path folder = PreparedFolder(argv[1], argv[2], argv[3]);
  for (const Program& program : programs) MeasureProgram(program, folder);
  return 0;
}

}  // namespace
}  // namespace folvane::e2e

int wmain(int argc, wchar_t** argv) { return folvane::e2e::Run(argc, argv); }
