#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A single-selection list box that keeps its texts (LBS_HASSTRINGS), by its handle. It
// does not own the window: the dialog that holds the control destroys it. Texts are
// code page 936.
namespace folvane {

class ListBox {
 public:
  ListBox() = default;
  explicit ListBox(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  // Replaces the items by these texts, with drawing held off meanwhile: otherwise each
  // added item updates the scroll bar at once, which makes thousands of items take
  // seconds. Leaves none selected, scrolled to the top.
  void SetItems(const std::vector<std::string>& texts);
  int Count() const;
  // The item's text, or the empty text for an index outside the list.
  std::string Text(int index) const;
  int Selection() const;  // -1 when none
  // Selects the item alone; -1 selects none.
  bool Select(int index);
  int TopIndex() const;
  bool SetTopIndex(int index);
  // The item's rectangle in the control's client coordinates.
  bool ItemRect(int index, RECT& rect) const;
  // The height of every item of a list with fixed item heights.
  bool SetItemHeight(int height);
  // The item whose rectangle holds the point (client coordinates), or -1.
  int ItemFromPoint(POINT point) const;

 private:
  HWND window_ = nullptr;
};

}  // namespace folvane
