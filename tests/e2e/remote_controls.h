#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

// Reading and working the list controls and file dialogs of another process. List-view
// messages carry pointers that the system does not carry across processes, so their
// structures and buffers are placed inside the target process.
namespace folvane::e2e {

// The texts of every row of a list view, column by column.
std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns);

// Selects one row alone, as a click would.
void SelectListViewRow(HWND list, int row);
// Selects several rows at once (others are deselected).
void SelectListViewRows(HWND list, const std::vector<int>& rows);
// Selects every row in one message, as Ctrl+A or a range click does.
void SelectAllListViewRows(HWND list);
// Double-clicks a row: the owner gets NM_DBLCLK and LVN_ITEMACTIVATE.
void ActivateListViewRow(HWND list, int row);

// The texts of a list box's items, and a click on one of them.
std::vector<std::wstring> ListBoxItems(HWND list);
void ClickListBoxItem(HWND list, int index);
int ListBoxSelection(HWND list);

// The texts of the children of a tree-view item (TVI_ROOT for the top level), expanded
// first as a click on its button would, and the child whose text passes the test, or null.
std::vector<std::wstring> TreeViewChildTexts(HWND tree, HTREEITEM parent);
HTREEITEM FindTreeViewChild(HWND tree, HTREEITEM parent, const std::function<bool(const std::wstring&)>& test);
// Selects a tree-view item; the owner gets TVN_SELCHANGED.
void SelectTreeViewItem(HWND tree, HTREEITEM item);

// Types a path into an open or save dialog and confirms it.
void ChooseInFileDialog(HWND dialog, const std::wstring& path);

// A visible open or save dialog of the process; null on time-out.
HWND WaitForFileDialog(DWORD processId, Duration timeout = kPatience);
// The text of the file-name field of an open or save dialog.
std::wstring FileDialogName(HWND dialog);
// Chooses several files of one folder in an open dialog that allows it: the dialog is
// taken into the folder first, then given the names, each in quotes, and confirmed.
void ChooseFilesInOpenDialog(HWND dialog, const std::wstring& folder, const std::vector<std::wstring>& names);

}  // namespace folvane::e2e
