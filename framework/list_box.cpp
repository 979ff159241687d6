#include "framework/list_box.h"

#include "system/win32/wide_text.h"

namespace folvane {

// LB_INITSTORAGE reserves room for the texts at an average of 32 wide characters.
void ListBox::SetItems(const std::vector<std::string>& texts) {
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(window_, LB_RESETCONTENT, 0, 0);
  SendMessageW(window_, LB_INITSTORAGE, texts.size(), texts.size() * 32);
  // The rows go straight to the list's own procedure: a send of the same message costs a
  // trip through the window system each time, an eighth of the filling of 50,000 rows
  // under Wine. The list is the caller's thread's, and its answer is the same.
  std::wstring wide;
  auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC));
  for (const std::string& text : texts) {
    CallWindowProcW(proc, window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenInto(text, wide)));
  }
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window_, nullptr, TRUE);
}

int ListBox::Count() const { return static_cast<int>(SendMessageW(window_, LB_GETCOUNT, 0, 0)); }

std::string ListBox::Text(int index) const {
  int length = static_cast<int>(SendMessageW(window_, LB_GETTEXTLEN, index, 0));
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(window_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

int ListBox::Selection() const { return static_cast<int>(SendMessageW(window_, LB_GETCURSEL, 0, 0)); }

// LB_SETCURSEL reports LB_ERR for -1 too, although it clears the selection then.
bool ListBox::Select(int index) {
  return SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(index), 0) != LB_ERR || index == -1;
}

int ListBox::TopIndex() const { return static_cast<int>(SendMessageW(window_, LB_GETTOPINDEX, 0, 0)); }

bool ListBox::SetTopIndex(int index) { return SendMessageW(window_, LB_SETTOPINDEX, index, 0) != LB_ERR; }

bool ListBox::ItemRect(int index, RECT& rect) const {
  rect = RECT{};
  return SendMessageW(window_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)) != LB_ERR;
}

bool ListBox::SetItemHeight(int height) { return SendMessageW(window_, LB_SETITEMHEIGHT, 0, height) != LB_ERR; }

// LB_ITEMFROMPOINT gives the nearest item, not only the one under the point, and only
// the low 16 bits of its index. The visible items are fewer than 65536, so the index is
// the one from the top index on that has those low bits; the item's rectangle then says
// whether it holds the point.
int ListBox::ItemFromPoint(POINT point) const {
  if (Count() <= 0) return -1;
  LRESULT found = SendMessageW(window_, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  int top = TopIndex();
  int index = top + ((static_cast<int>(LOWORD(found)) - top) & 0xFFFF);
  RECT rect;
  if (!ItemRect(index, rect) || !PtInRect(&rect, point)) return -1;
  return index;
}

}  // namespace folvane
