#include "catalogue/owner_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace folvane {
namespace {

// The columns that the drawing of one row leaves in black text on its white
// background: the first and the last.
std::pair<int, int> InkedColumns(HDC dc, const RECT& row) {
  int first = -1, last = -1;
  for (int x = row.left; x < row.right; ++x) {
    for (int y = row.top; y < row.bottom; ++y) {
      COLORREF pixel = GetPixel(dc, x, y);
      if (GetRValue(pixel) < 128 && GetGValue(pixel) < 128 && GetBValue(pixel) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

// A window on a monitor at 200 % has rows twice as tall while the list's context still
// holds the font made for the system's 100 %: the names are drawn twice as large, in
// the same proportions, not stretched only upwards.
TEST(COwnerListBox, DrawsNamesInProportionToTheRowHeight) {
  HWND list = CreateWindowExW(0, L"LISTBOX", nullptr, WS_POPUP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0, 400, 200,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  const std::wstring name = L"\u6761\u76EE\u6761\u76EE";  // 条目条目
  for (int row = 0; row < 2; ++row) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));

  // Back to the first height at the end: the font of the taller rows must not stay.
  int widths[3] = {};
  const int rowHeights[3] = {COwnerListBox::kItemHeight, 2 * COwnerListBox::kItemHeight, COwnerListBox::kItemHeight};
  for (int i = 0; i < 3; ++i) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 100);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    LOGFONTW contextFont{};
    contextFont.lfHeight = 16;
    contextFont.lfWidth = 7;
    HFONT font = CreateFontIndirectW(&contextFont);
    HGDIOBJ previousFont = SelectObject(dc, font);

    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.itemID = 1;  // an odd row: white
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 400, rowHeights[i]};
    COwnerListBox::Draw(item);
    auto [first, last] = InkedColumns(dc, item.rcItem);
    widths[i] = last - first + 1;
    EXPECT_GT(first, 0) << rowHeights[i];

    SelectObject(dc, previousFont);
    DeleteObject(font);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  EXPECT_GT(widths[0], 0);
  EXPECT_NEAR(widths[1], 2 * widths[0], widths[0] / 5);
  EXPECT_EQ(widths[2], widths[0]);
  DestroyWindow(list);
}

// Setting the texts it shows already leaves the list as a refill would: the same
// texts, none selected, scrolled to the top.
TEST(COwnerListBox, SettingTheSameTextsLeavesWhatARefillLeaves) {
  HWND parent = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  COwnerListBox list;
  ASSERT_TRUE(list.Create(parent, 11001, RECT{0, 0, 200, 100}));
  std::vector<std::string> texts;
  for (int i = 0; i < 50; ++i) texts.push_back("entry-" + std::to_string(i));
  std::vector<std::string> others = texts;
  others.pop_back();

  for (const auto& next : {texts, texts, others, texts}) {
    list.Select(40);
    SendMessageW(list.Handle(), LB_SETTOPINDEX, 30, 0);
    list.SetItems(next);
    ASSERT_EQ(list.Count(), static_cast<int>(next.size()));
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Text(i), next[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.Selection(), -1);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETTOPINDEX, 0, 0), 0);
  }
  DestroyWindow(parent);
}

}  // namespace
}  // namespace folvane
