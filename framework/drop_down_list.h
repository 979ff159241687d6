#pragma once

#include <windows.h>

#include <optional>
#include <string>

// A drop-down list (a combo box the user cannot type into), by its handle. It does not
// own the window. Each item carries a number beside its code page 936 text.
namespace folvane {

class DropDownList {
 public:
  DropDownList() = default;
  explicit DropDownList(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  void Clear();
  // Appends an item; its index, or -1.
  int Add(const std::string& text, int number);
  // Selects the item at index; an index outside the list leaves none selected.
  void Select(int index);
  int Count() const;
  // The selected item's index, or -1.
  int Selection() const;
  // The number of the selected item, or none without a selection.
  std::optional<int> SelectedNumber() const;
  std::string Text(int index) const;

 private:
  HWND window_ = nullptr;
};

}  // namespace folvane
