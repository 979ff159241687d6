/*
 * Gives what the framework knows of the running program: its file path, a base name cut from that
 * path, and the main window, kept in one static that SetMainWindow writes and MainWindow reads.
 */
#include "framework/application.h"

namespace folvane {
namespace {

HWND& MainWindowHandle() {
  static HWND window = nullptr;
  return window;
}

}  // namespace

std::wstring ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut short, so the buffer doubles
    // (260, 520, …) and the call is tried again.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring ApplicationName() {
  std::wstring name = ProgramFilePath();
  std::size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

void SetMainWindow(HWND window) { MainWindowHandle() = window; }

HWND MainWindow() { return MainWindowHandle(); }

}  // namespace folvane
