#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/list_box.h"

namespace folvane {

// The entries list: an owner-drawn list box of fixed 20-pixel rows in alternating grey
// and white, the selected row dark blue with white text, the names in 16-pixel "宋体".
// Both figures are at 96 DPI: the owner gives the row height at its DPI, and the names
// keep their proportion to the row. It is unsorted and sends no selection
// notifications. The window that owns it hands it WM_MEASUREITEM and WM_DRAWITEM.
class COwnerListBox {
 public:
  static constexpr int kItemHeight = 20;
  static constexpr int kFontHeight = 16;

  // Creates the list as a child of parent with the given id.
  bool Create(HWND parent, int id, const RECT& rect);
  HWND Handle() const { return list_.Handle(); }
  // The control itself, for what the entries list adds nothing to.
  ListBox List() const { return list_; }

  static void Measure(MEASUREITEMSTRUCT& item, int rowHeight);
  static void Draw(const DRAWITEMSTRUCT& item);

  // Replaces the items by these texts (code page 936), with none selected.
  void SetItems(const std::vector<std::string>& texts);
  int Count() const;
  std::string Text(int index) const;
  int Selection() const;  // -1 when none
  void Select(int index);

 private:
  ListBox list_;
  std::vector<std::string> texts_;  // what the list holds, as last set
};

}  // namespace folvane
