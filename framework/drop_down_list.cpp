/*
 * Wraps a combo box's messages by its handle. Each item's text is widened on the way in and
 * narrowed on the way out, and its number rides along as the item's data: Add stores it with
 * CB_SETITEMDATA, and SelectedNumber reads it back for the current selection.
 */
#include "framework/drop_down_list.h"

#include "system/win32/wide_text.h"

namespace folvane {

void DropDownList::Clear() { SendMessageW(window_, CB_RESETCONTENT, 0, 0); }

int DropDownList::Add(const std::string& text, int number) {
  std::wstring wide = Widen(text);
  LRESULT index = SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // CB_ADDSTRING answers with a negative error code when it cannot add the item, and then no
  // number is stored.
  if (index < 0) return -1;
  SendMessageW(window_, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(number));
  return static_cast<int>(index);
}

void DropDownList::Select(int index) {
  // An index outside the list is sent as -1, which clears the selection: with 3 items, Select(5)
  // leaves none selected.
  SendMessageW(window_, CB_SETCURSEL, index >= 0 && index < Count() ? index : -1, 0);
}

int DropDownList::Count() const { return static_cast<int>(SendMessageW(window_, CB_GETCOUNT, 0, 0)); }

int DropDownList::Selection() const { return static_cast<int>(SendMessageW(window_, CB_GETCURSEL, 0, 0)); }

std::optional<int> DropDownList::SelectedNumber() const {
  int index = Selection();
  if (index < 0) return std::nullopt;
  return static_cast<int>(SendMessageW(window_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

std::string DropDownList::Text(int index) const {
  LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // The length leaves out the terminator, so one more character is allocated for it.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  LRESULT copied =
      SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // CB_GETLBTEXT answers with the characters copied, without the terminator, or a negative error,
  // so the resize keeps exactly the copied text.
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return Narrow(text);
}

}  // namespace folvane
