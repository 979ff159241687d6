// wait_for_window TITLE SECONDS: waits until a visible top-level window with exactly
// that title exists. Exit code 0 when it appeared, 1 on time-out, 2 on bad arguments.
// `make run` uses it to know when the main window is up.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const wchar_t* title = argv[1];
  long seconds = std::wcstol(argv[2], nullptr, 10);
  for (long waited = 0; waited <= seconds * 10; ++waited) {
    HWND window = FindWindowW(nullptr, title);
    if (window && IsWindowVisible(window)) return 0;
    Sleep(100);
  }
  return 1;
}
