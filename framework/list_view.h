#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// A report-style list view control, by its handle. It does not own the window: the
// dialog that holds the control destroys it. Texts are code page 936.
namespace folvane {

// A column of a list: its heading, one of the subsystem's UTF-8 texts, and its width in
// pixels at 96 DPI.
struct ListColumn {
  const char* heading;
  int width;
};

class ListView {
 public:
  ListView() = default;
  explicit ListView(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  bool AddColumn(int index, const std::string& title, int width);
  // Appends the columns in their order, their headings in code page 936 and their widths
  // scaled from 96 DPI to the given one.
  bool AddColumns(std::span<const ListColumn> columns, int dpi);
  // Every column's width follows a change of the DPI, keeping what the user dragged.
  void RescaleColumns(int previousDpi, int dpi);
  int ColumnCount() const;
  int ColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  void SetExtendedStyle(DWORD style);
  bool SetColours(COLORREF background, COLORREF textBackground);
  bool SetTextColour(COLORREF colour);

  // Appends a row with one text for each column; the row's index, or -1.
  int AppendRow(const std::vector<std::string>& texts);
  bool SetCellText(int row, int column, const std::string& text);
  // The cell's text as the control gives it back into a buffer of `capacity` wide
  // characters, then cut to at most capacity - 1 bytes of code page 936.
  std::string CellText(int row, int column, std::size_t capacity) const;
  bool Clear();
  // For a list that keeps no texts of its own (LVS_OWNERDATA) and asks its owner for
  // them with LVN_GETDISPINFO: how many rows it shows, and a row to ask for again.
  bool SetRowCount(int count);
  bool RedrawRow(int row);

  int RowCount() const;
  std::vector<int> SelectedRows() const;
  // The first selected row, or -1.
  int SelectedRow() const;
  // The row with the focus, selected or not, or -1.
  int FocusedRow() const;
  // Selects and focuses the row alone, and scrolls it into view.
  bool SelectRow(int row);
  int TopRow() const;
  // The row's whole rectangle, in the control's client coordinates.
  bool RowRect(int row, RECT& rect) const;
  bool CellRect(int row, int column, RECT& rect) const;
  // The row from the top row on whose rectangle holds the point (client coordinates),
  // across every column; -1 over no row.
  int RowFromPoint(POINT point) const;

 private:
  HWND window_ = nullptr;
};

}  // namespace folvane
