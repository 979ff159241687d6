#pragma once

#include <windows.h>

#include <string>

// A tab control, by its handle. It does not own the window: the dialog that holds the
// control destroys it. Texts are code page 936.
namespace folvane {

class TabControl {
 public:
  TabControl() = default;
  explicit TabControl(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  // Inserts a tab with the text before the tab at index; its index, or -1.
  int AddTab(int index, const std::string& text);
  int Count() const;
  // The selected tab, or -1.
  int Selection() const;
  // Selects the tab without the notifications that a click sends.
  bool Select(int index);

 private:
  HWND window_ = nullptr;
};

}  // namespace folvane
