#include "catalogue/owner_list_box.h"

#include <cstdlib>
#include <cstring>

#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr COLORREF kSelectedColour = RGB(0, 0, 180);
constexpr COLORREF kEvenRowColour = RGB(140, 140, 140);
constexpr COLORREF kOddRowColour = RGB(255, 255, 255);
constexpr int kTextMargin = 3;

void Fill(HDC context, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(context, &rect, brush);
  DeleteObject(brush);
}

// The context's font with the GB2312 character set, the face 宋体 and a cell height of
// 16 pixels for a 20-pixel row, in proportion for taller rows; everything else stays as
// the context had it, with its average width in proportion to the new height (the
// context's font may be sized for another DPI than the row's).
LOGFONTW ItemFontOf(HDC context, int rowHeight) {
  LOGFONTW font{};
  GetObjectW(GetCurrentObject(context, OBJ_FONT), sizeof font, &font);
  const int height = MulDiv(rowHeight, COwnerListBox::kFontHeight, COwnerListBox::kItemHeight);
  if (font.lfHeight != 0) font.lfWidth = MulDiv(font.lfWidth, height, std::abs(font.lfHeight));
  font.lfCharSet = GB2312_CHARSET;
  font.lfHeight = height;
  wcscpy_s(font.lfFaceName, L"宋体");
  return font;
}

// Making a font costs a font match, once for every row drawn; the last font made serves
// for as long as the rows ask for the same one, which is nearly always.
class ItemFont {
 public:
  ~ItemFont() {
    if (font_) DeleteObject(font_);
  }
  HFONT For(const LOGFONTW& wanted) {
    if (font_ && std::memcmp(&wanted, &made_, sizeof wanted) == 0) return font_;
    if (font_) DeleteObject(font_);
    font_ = CreateFontIndirectW(&wanted);
    made_ = wanted;
    return font_;
  }

 private:
  HFONT font_ = nullptr;
  LOGFONTW made_{};
};

// Rows are drawn on the window's thread only.
ItemFont itemFont;

}  // namespace

bool COwnerListBox::Create(HWND parent, int id, const RECT& rect) {
  HWND window = CreateWindowExW(0, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  list_ = ListBox(window);
  return window != nullptr;
}

void COwnerListBox::Measure(MEASUREITEMSTRUCT& item, int rowHeight) {
  item.itemHeight = static_cast<UINT>(rowHeight);
  item.itemWidth = 100;
}

void COwnerListBox::Draw(const DRAWITEMSTRUCT& item) {
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  if (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    COLORREF colour = selected ? kSelectedColour : (item.itemID % 2 == 1 ? kOddRowColour : kEvenRowColour);
    Fill(item.hDC, item.rcItem, colour);
  }
  if (item.itemID == static_cast<UINT>(-1)) return;

  std::wstring text = Widen(ListBox(item.hwndItem).Text(static_cast<int>(item.itemID)));

  SetTextColor(item.hDC, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
  SetBkMode(item.hDC, TRANSPARENT);
  HFONT font = itemFont.For(ItemFontOf(item.hDC, item.rcItem.bottom - item.rcItem.top));
  HGDIOBJ previous = SelectObject(item.hDC, font);
  RECT textRect = item.rcItem;
  textRect.left += kTextMargin;
  textRect.right -= kTextMargin;
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, previous);
}

// Typing on often keeps the same texts: the items then stay, and the list only goes
// back to what a refill leaves, scrolled to the top with none selected.
void COwnerListBox::SetItems(const std::vector<std::string>& texts) {
  if (texts == texts_) {
    list_.Select(-1);
    list_.SetTopIndex(0);
    return;
  }
  list_.SetItems(texts);
  texts_ = texts;
}

int COwnerListBox::Count() const { return list_.Count(); }

std::string COwnerListBox::Text(int index) const { return list_.Text(index); }

int COwnerListBox::Selection() const { return list_.Selection(); }

void COwnerListBox::Select(int index) { list_.Select(index); }

}  // namespace folvane
