/*
 * Reads and drives the list views, list boxes, tree views and file dialogs of another process. For
 * list-view and tree-view messages, RemoteBlock reserves memory inside the process that owns the
 * control. The helpers write an LVITEMW or TVITEMW there, with its text buffer right after it,
 * send the message with that remote address, and read the answer back. List-box messages and the
 * file dialog's text are sent with local pointers. Clicks are posted mouse messages aimed at the
 * middle of a row's rectangle.
 */
#include "tests/e2e/remote_controls.h"

#include <commctrl.h>

#include <cwchar>

namespace folvane::e2e {
namespace {

// A block of memory inside the process that owns a window.
class RemoteBlock {
 public:
  // If the process cannot be opened or the memory cannot be committed, address_ stays null. Write
  // and Read then do nothing, and the caller's local buffer keeps what it held before.
  RemoteBlock(HWND window, std::size_t size) : size_(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  // The block is freed before the handle is closed, because VirtualFreeEx needs that handle.
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  // The address is valid only inside the target process. It is passed as a message parameter and
  // never dereferenced here.
  char* Address() const { return static_cast<char*>(address_); }
  // A range past size_ is dropped without notice rather than clipped.
  void Write(std::size_t offset, const void* bytes, std::size_t count) {
    if (address_ && offset + count <= size_) WriteProcessMemory(process_, Address() + offset, bytes, count, nullptr);
  }
  void Read(std::size_t offset, void* bytes, std::size_t count) const {
    if (address_ && offset + count <= size_) ReadProcessMemory(process_, Address() + offset, bytes, count, nullptr);
  }

 private:
  std::size_t size_;
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// The remote text buffer holds this many wide characters, placed directly after the item
// structure.
constexpr int kTextCapacity = 1024;
// Wine's file dialogs take the typed name in this combo box.
constexpr int kFileNameField = 1148;

// A row of -1 applies the state to every row. Only the bits in mask change; other state bits are
// kept.
void SetRowState(HWND list, int row, UINT state, UINT mask) {
  RemoteBlock block(list, sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  block.Write(0, &item, sizeof item);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.Address()));
}

RECT RowRect(HWND list, int row) {
  RemoteBlock block(list, sizeof(RECT));
  RECT rect{};
  // On input, LVM_GETITEMRECT takes the part of the row it should measure in rect.left. Here it
  // asks for the label, and the filled rectangle is read back after the send.
  rect.left = LVIR_LABEL;
  block.Write(0, &rect, sizeof rect);
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.Address()));
  block.Read(0, &rect, sizeof rect);
  return rect;
}

}  // namespace

// One remote block serves every cell, so each cell costs a write, a send and a read.
// LVM_GETITEMTEXTW returns the count copied without the terminator: for "abc" it returns 3 and 6
// bytes are read. Text longer than 1023 characters comes back cut.
std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns) {
  std::vector<std::vector<std::wstring>> rows;
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  RemoteBlock block(list, sizeof(LVITEMW) + kTextCapacity * sizeof(wchar_t));
  for (int row = 0; row < count; ++row) {
    std::vector<std::wstring> texts;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(LVITEMW));
      item.cchTextMax = kTextCapacity;
      block.Write(0, &item, sizeof item);
      auto length =
          SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.Address()));
      std::wstring text(static_cast<std::size_t>(length), L'\0');
      block.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
      texts.push_back(text);
    }
    rows.push_back(texts);
  }
  return rows;
}

void SelectListViewRows(HWND list, const std::vector<int>& rows) {
  // All rows lose selection and focus first. Each listed row then gains both, so the last row in
  // rows ends up holding the focus.
  SetRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (int row : rows) SetRowState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void SelectListViewRow(HWND list, int row) { SelectListViewRows(list, {row}); }

void SelectAllListViewRows(HWND list) { SetRowState(list, -1, LVIS_SELECTED, LVIS_SELECTED); }

// A lone double click does not move the selection, so the row is selected first.
void ActivateListViewRow(HWND list, int row) {
  SelectListViewRow(list, row);
  RECT rect = RowRect(list, row);
  // For example, a label spanning left 10, right 90, top 20 and bottom 36 is hit at (50, 28). The
  // down, up, double-click, up order matches what a real double click produces.
  LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

std::vector<std::wstring> ListBoxItems(HWND list) {
  std::vector<std::wstring> items;
  int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN returns -1 for an index out of range, which is read as an empty item. The
    // extra character gives LB_GETTEXT room for its terminator, and the resize below drops it.
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    items.push_back(text);
  }
  return items;
}

// The press selects the row; the release is what the main window acts on. The system
// carries LB_GETITEMRECT's rectangle across processes itself.
void ClickListBoxItem(HWND list, int index) {
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  // The click lands 10 pixels in from the left edge, not at the centre of the item.
  LPARAM at = MAKELPARAM(rect.left + 10, (rect.top + rect.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

// With no item selected this returns -1.
int ListBoxSelection(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

namespace {

std::wstring TreeViewItemText(HWND tree, HTREEITEM item) {
  RemoteBlock block(tree, sizeof(TVITEMW) + kTextCapacity * sizeof(wchar_t));
  TVITEMW entry{};
  entry.mask = TVIF_TEXT;
  entry.hItem = item;
  entry.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(TVITEMW));
  entry.cchTextMax = kTextCapacity;
  block.Write(0, &entry, sizeof entry);
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.Address()));
  std::wstring text(kTextCapacity, L'\0');
  // One fewer character than the buffer holds is read, so the last stays zero and wcslen always
  // finds an end.
  block.Read(sizeof(TVITEMW), text.data(), (kTextCapacity - 1) * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));
  return text;
}

std::vector<HTREEITEM> TreeViewChildren(HWND tree, HTREEITEM parent) {
  // TVI_ROOT itself is not expanded. The top level is listed from TVGN_ROOT; any other parent is
  // expanded and listed from its first child. Siblings are then followed with TVGN_NEXT until a
  // null handle comes back.
  if (parent != TVI_ROOT) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  std::vector<HTREEITEM> children;
  auto child =
      reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, parent == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD,
                                               reinterpret_cast<LPARAM>(parent == TVI_ROOT ? nullptr : parent)));
  for (; child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
    children.push_back(child);
  }
  return children;
}

}  // namespace

std::vector<std::wstring> TreeViewChildTexts(HWND tree, HTREEITEM parent) {
  std::vector<std::wstring> texts;
  for (HTREEITEM child : TreeViewChildren(tree, parent)) texts.push_back(TreeViewItemText(tree, child));
  return texts;
}

// Children are tested in tree order and the first that passes wins. Each text is read through a
// fresh remote block.
HTREEITEM FindTreeViewChild(HWND tree, HTREEITEM parent, const std::function<bool(const std::wstring&)>& test) {
  for (HTREEITEM child : TreeViewChildren(tree, parent)) {
    if (test(TreeViewItemText(tree, child))) return child;
  }
  return nullptr;
}

void SelectTreeViewItem(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void ChooseInFileDialog(HWND dialog, const std::wstring& path) {
  // The name is set with a synchronous send and the confirmation is posted. The confirmation
  // imitates a click on IDOK, carrying BN_CLICKED and the button's handle.
  SendMessageW(GetDlgItem(dialog, kFileNameField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

HWND WaitForFileDialog(DWORD processId, Duration timeout) {
  // Among the process's standard dialogs, only those that contain the file-name field match.
  return WaitForWindow(
      processId,
      [](HWND window) { return ClassOf(window) == L"#32770" && GetDlgItem(window, kFileNameField) != nullptr; },
      timeout);
}

std::wstring FileDialogName(HWND dialog) { return ItemText(dialog, kFileNameField); }

// A folder typed into the name field and confirmed is entered, and the dialog stays
// open. The confirmation is sent, not posted, so that it is done before the names are
// typed: a sent WM_SETTEXT would otherwise overtake a posted command.
void ChooseFilesInOpenDialog(HWND dialog, const std::wstring& folder, const std::vector<std::wstring>& names) {
  SetItemText(dialog, kFileNameField, folder);
  DWORD_PTR result = 0;
  // The wait ends after 5 seconds, or sooner if the dialog hangs, and the result is not checked. A
  // late answer can let the names arrive before the folder has been entered.
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)), SMTO_ABORTIFHUNG, 5000, &result);
  std::wstring quoted;
  // For the names a.txt and b.txt this builds "a.txt" "b.txt", each in quotes and separated by one
  // space.
  for (const std::wstring& name : names) quoted += (quoted.empty() ? L"\"" : L" \"") + name + L"\"";
  ChooseInFileDialog(dialog, quoted);
}

}  // namespace folvane::e2e
