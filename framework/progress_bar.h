#pragma once

#include <windows.h>

// A progress bar, by its handle. It does not own the window: the dialog that holds the
// control destroys it.
namespace folvane {

class ProgressBar {
 public:
  ProgressBar() = default;
  explicit ProgressBar(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  // Full 32-bit limits: a count above 65535 is no error.
  void SetRange(int low, int high);
  void SetPosition(int position);
  int Low() const;
  int High() const;
  int Position() const;

 private:
  HWND window_ = nullptr;
};

}  // namespace folvane
