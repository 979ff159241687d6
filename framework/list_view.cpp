/*
 * Wraps a report-style list view's messages by its handle: columns, rows, cell texts, selection
 * and hit tests. Texts are widened on the way in and narrowed on the way out. Column widths arrive
 * as 96 DPI figures that AddColumns scales to the given DPI, and RescaleColumns rescales the
 * present widths when the DPI changes.
 */
#include "framework/list_view.h"

#include "framework/dialog.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {

bool ListView::AddColumn(int index, const std::string& title, int width) {
  std::wstring text = Widen(title);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = text.data();
  // LVM_INSERTCOLUMNW answers with the new column's index, or -1 on failure.
  return SendMessageW(window_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column)) >= 0;
}

bool ListView::AddColumns(std::span<const ListColumn> columns, int dpi) {
  bool added = true;
  // The new columns go after those already there.
  const int first = ColumnCount();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // AddColumn is called before the && so that one failure does not skip the remaining columns; a
    // width of 100 at 144 DPI becomes 150.
    added =
        AddColumn(first + static_cast<int>(i), Cp936(columns[i].heading), ScaledForDpi(columns[i].width, dpi)) && added;
  }
  return added;
}

void ListView::RescaleColumns(int previousDpi, int dpi) {
  // The old DPI is the divisor below, so a nonpositive one leaves the widths alone.
  if (previousDpi <= 0) return;
  for (int column = 0, count = ColumnCount(); column < count; ++column) {
    // A column 150 pixels wide that moves from 144 to 96 DPI becomes 100 pixels wide.
    SetColumnWidth(column, MulDiv(ColumnWidth(column), dpi, previousDpi));
  }
}

int ListView::ColumnCount() const {
  // The columns are counted on the header control; without a header the count is 0.
  HWND header = reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ListView::ColumnWidth(int column) const {
  return static_cast<int>(SendMessageW(window_, LVM_GETCOLUMNWIDTH, column, 0));
}

bool ListView::SetColumnWidth(int column, int width) {
  return SendMessageW(window_, LVM_SETCOLUMNWIDTH, column, width) != 0;
}

void ListView::SetExtendedStyle(DWORD style) { SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }

bool ListView::SetColours(COLORREF background, COLORREF textBackground) {
  return SendMessageW(window_, LVM_SETBKCOLOR, 0, background) &&
         SendMessageW(window_, LVM_SETTEXTBKCOLOR, 0, textBackground);
}

bool ListView::SetTextColour(COLORREF colour) { return SendMessageW(window_, LVM_SETTEXTCOLOR, 0, colour) != 0; }

int ListView::AppendRow(const std::vector<std::string>& texts) {
  std::wstring first = texts.empty() ? std::wstring() : Widen(texts[0]);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the current row count appends the row. Only column 0's text goes with the insert;
  // the other cells are set one by one, and their failures are not reported.
  item.iItem = RowCount();
  item.pszText = first.data();
  int row = static_cast<int>(SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return -1;
  for (std::size_t column = 1; column < texts.size(); ++column) {
    SetCellText(row, static_cast<int>(column), texts[column]);
  }
  return row;
}

bool ListView::SetCellText(int row, int column, const std::string& text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  // iSubItem picks the column whose text LVM_SETITEMTEXTW replaces.
  item.iSubItem = column;
  item.pszText = wide.data();
  return SendMessageW(window_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListView::CellText(int row, int column, std::size_t capacity) const {
  std::wstring buffer(capacity, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(capacity);
  SendMessageW(window_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  // The text ends at the first zero that the control wrote.
  buffer.resize(buffer.find(L'\0'));
  // Cp936Prefix is given capacity - 1 as its byte limit, the room that a byte buffer of capacity
  // leaves beside its terminator.
  return std::string(Cp936Prefix(Narrow(buffer), capacity - 1));
}

bool ListView::Clear() { return SendMessageW(window_, LVM_DELETEALLITEMS, 0, 0) != 0; }

bool ListView::SetRowCount(int count) { return SendMessageW(window_, LVM_SETITEMCOUNT, count, 0) != 0; }

bool ListView::RedrawRow(int row) { return SendMessageW(window_, LVM_REDRAWITEMS, row, row) != 0; }

int ListView::RowCount() const { return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  // The search starts from -1, the beginning, then after each row found, and stops at -1, so the
  // rows come in ascending order.
  for (int row = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0; row = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
    rows.push_back(row);
  }
  return rows;
}

int ListView::SelectedRow() const {
  return static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListView::FocusedRow() const {
  return static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

bool ListView::SelectRow(int row) {
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 applies the state to every row; a zero state under this mask clears each row's
  // selection and focus, so the given row ends up alone selected.
  SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW item{};
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (!SendMessageW(window_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item))) return false;
  // FALSE asks for the row to be scrolled fully into view.
  SendMessageW(window_, LVM_ENSUREVISIBLE, row, FALSE);
  return true;
}

int ListView::TopRow() const { return static_cast<int>(SendMessageW(window_, LVM_GETTOPINDEX, 0, 0)); }

bool ListView::RowRect(int row, RECT& rect) const {
  rect = RECT{};
  // LVIR_BOUNDS in left asks for the whole row's bounding rectangle.
  rect.left = LVIR_BOUNDS;
  return SendMessageW(window_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) != 0;
}

// Column 0's sub-item rectangle spans the whole row, so its right edge is taken from
// the column's width.
bool ListView::CellRect(int row, int column, RECT& rect) const {
  rect = RECT{};
  // LVM_GETSUBITEMRECT reads the column from top and the part wanted from left.
  rect.top = column;
  rect.left = LVIR_BOUNDS;
  if (!SendMessageW(window_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect))) return false;
  // With column 0 at 80 pixels wide and its rectangle starting at x 0, the right edge becomes 80.
  if (column == 0) rect.right = rect.left + static_cast<int>(SendMessageW(window_, LVM_GETCOLUMNWIDTH, 0, 0));
  return true;
}

// The sub-item hit test finds the row across every column, where the plain one finds
// it only on its label unless the whole row is selectable. A row scrolled up under the
// header lies above the top row: it is not the one under the point, whatever the hit
// test answers there.
int ListView::RowFromPoint(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SendMessageW(window_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  RECT rect;
  // A miss leaves iItem at -1, which lies below any top row; a row under the header has an index
  // below TopRow, and a point outside the row's rectangle is not on it.
  if (hit.iItem < TopRow() || !RowRect(hit.iItem, rect) || !PtInRect(&rect, point)) return -1;
  return hit.iItem;
}

}  // namespace folvane
