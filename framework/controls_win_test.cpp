#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/list_box.h"
#include "framework/list_view.h"
#include "framework/progress_bar.h"
#include "framework/tab_control.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

// The control wrappers on real controls: what they find under a point, and what the
// controls give back of what was set through them.
namespace folvane {
namespace {

constexpr int kItemHeight = 20;
constexpr int kVisibleItems = 5;

// A hidden top-level control without a border, so that its client area is its window.
class Control {
 public:
  Control(const wchar_t* className, DWORD style, int width, int height)
      : window_(CreateWindowExW(0, className, nullptr, WS_POPUP | style, 0, 0, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
  ~Control() { DestroyWindow(window_); }
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("item" + std::to_string(i));
  return texts;
}

// Room for five items of 20 pixels; the list keeps that height whatever its items.
Control MakeListBox(DWORD style) {
  return Control(L"LISTBOX", LBS_NOINTEGRALHEIGHT | style, 200, kVisibleItems * kItemHeight);
}

// The list box answers LB_ITEMFROMPOINT with the nearest item even where the point
// lies below the last one or outside the list.
TEST(ListBox, ItemFromPointIsTheItemUnderThePointOrNone) {
  struct Case {
    const char* what;
    int count;
    int top;
    POINT point;
    int expected;
  };
  const Case cases[] = {
      {"first row", 8, 0, {10, 0}, 0},
      {"third row", 8, 0, {10, 2 * kItemHeight + 5}, 2},
      {"last visible row", 8, 0, {10, kVisibleItems * kItemHeight - 1}, 4},
      {"first row scrolled", 8, 3, {10, 5}, 3},
      {"last row scrolled", 8, 3, {10, kVisibleItems * kItemHeight - 1}, 7},
      {"below the last row", 3, 0, {10, 3 * kItemHeight + 5}, -1},
      {"right of the list", 8, 0, {250, 5}, -1},
      {"above the list", 8, 3, {10, -5}, -1},
      {"empty list", 0, 0, {10, 5}, -1},
  };
  for (const Case& c : cases) {
    Control control = MakeListBox(LBS_HASSTRINGS);
    ListBox list(control.Handle());
    ASSERT_TRUE(list.SetItemHeight(kItemHeight));
    list.SetItems(Numbered(c.count));
    if (c.top > 0) {
      ASSERT_TRUE(list.SetTopIndex(c.top)) << c.what;
    }
    ASSERT_EQ(list.TopIndex(), c.top) << c.what;
    int found = list.ItemFromPoint(c.point);
    EXPECT_EQ(found, c.expected) << c.what;
    if (found >= 0) {
      EXPECT_EQ(list.Text(found), "item" + std::to_string(c.expected)) << c.what;
    }
  }
}

// The message gives only 16 bits of the index: past item 65535 the item under the point
// is still the one that holds it.
TEST(ListBox, ItemFromPointFindsItemsPastTheSixteenBitIndex) {
  Control control = MakeListBox(LBS_OWNERDRAWFIXED | LBS_NODATA);
  ListBox list(control.Handle());
  ASSERT_TRUE(list.SetItemHeight(kItemHeight));
  ASSERT_NE(SendMessageW(list.Handle(), LB_SETCOUNT, 70000, 0), LB_ERR);
  ASSERT_TRUE(list.SetTopIndex(69990));
  ASSERT_EQ(list.TopIndex(), 69990);
  EXPECT_EQ(list.ItemFromPoint(POINT{10, 2 * kItemHeight + 5}), 69992);
  RECT rect;
  ASSERT_TRUE(list.ItemRect(69992, rect));
  EXPECT_EQ(rect.top, 2 * kItemHeight);
}

// Setting the items leaves the list as new: none selected, at the top.
TEST(ListBox, SetItemsReplacesTheItems) {
  Control control = MakeListBox(LBS_HASSTRINGS);
  ListBox list(control.Handle());
  list.SetItems(Numbered(8));
  ASSERT_TRUE(list.Select(6));
  ASSERT_TRUE(list.SetTopIndex(3));
  list.SetItems({Cp936("北京"), "b"});
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Text(0), Cp936("北京"));
  EXPECT_EQ(list.Text(1), "b");
  EXPECT_EQ(list.Text(2), "");
  EXPECT_EQ(list.Selection(), -1);
  EXPECT_EQ(list.TopIndex(), 0);
  EXPECT_TRUE(list.Select(1));
  EXPECT_EQ(list.Selection(), 1);
  EXPECT_TRUE(list.Select(-1));
  EXPECT_EQ(list.Selection(), -1);
  EXPECT_FALSE(list.Select(2));
}

// A report with two columns of 100 pixels, its rows selectable on their labels only,
// and its header above the rows.
class ReportList {
 public:
  explicit ReportList(int rows) : control_(WC_LISTVIEWW, LVS_REPORT, 300, 200), list_(control_.Handle()) {
    list_.AddColumn(0, "name", 100);
    list_.AddColumn(1, "size", 100);
    for (int row = 0; row < rows; ++row) list_.AppendRow({"row" + std::to_string(row), "x"});
  }
  ListView& List() { return list_; }
  // The middle of the row's cell in the column.
  POINT InCell(int row, int column) {
    RECT rect;
    EXPECT_TRUE(list_.CellRect(row, column, rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  int HeaderBottom() {
    RECT rect;
    GetWindowRect(ListView_GetHeader(list_.Handle()), &rect);
    return rect.bottom - rect.top;
  }

 private:
  Control control_;
  ListView list_;
};

TEST(ListView, RowFromPointIsTheRowUnderThePointInEveryColumn) {
  ReportList report(3);
  ListView& list = report.List();
  EXPECT_EQ(list.RowFromPoint(report.InCell(0, 0)), 0);
  EXPECT_EQ(list.RowFromPoint(report.InCell(2, 0)), 2);
  EXPECT_EQ(list.RowFromPoint(report.InCell(1, 1)), 1);

  RECT last;
  ASSERT_TRUE(list.RowRect(2, last));
  EXPECT_EQ(list.RowFromPoint(POINT{10, last.bottom + 5}), -1) << "below the last row";
  EXPECT_EQ(list.RowFromPoint(POINT{250, last.top + 1}), -1) << "right of the columns";
  EXPECT_EQ(list.RowFromPoint(POINT{10, report.HeaderBottom() / 2}), -1) << "on the header";
}

// Scrolled down, the rows above the top row lie under the header, not under the point.
TEST(ListView, RowFromPointOfAScrolledListStartsAtTheTopRow) {
  ReportList report(40);
  ListView& list = report.List();
  ASSERT_TRUE(list.SelectRow(39));
  int top = list.TopRow();
  ASSERT_GT(top, 0);
  EXPECT_EQ(list.RowFromPoint(report.InCell(top, 1)), top);
  EXPECT_EQ(list.RowFromPoint(report.InCell(39, 0)), 39);
  EXPECT_EQ(list.RowFromPoint(POINT{10, report.HeaderBottom() / 2}), -1);
  EXPECT_EQ(list.CellText(list.RowFromPoint(report.InCell(top + 1, 0)), 0, 64), "row" + std::to_string(top + 1));
}

// A range wider than 16 bits, as the import of many files sets it.
// Each width of the table is a figure at 96 DPI, rounded to the nearest pixel at the
// DPI asked for; the headings go in as code page 936, after the columns already there.
TEST(ListView, AddColumnsScalesEachWidthFromNinetySixDpi) {
  constexpr ListColumn kColumns[] = {{"名称", 150}, {"", 41}, {"提示间隔", 1}};
  struct Case {
    int dpi;
    int widths[3];
  };
  for (const Case& c : {Case{96, {150, 41, 1}}, Case{120, {188, 51, 1}}, Case{144, {225, 62, 2}},
                        Case{192, {300, 82, 2}}, Case{288, {450, 123, 3}}}) {
    SCOPED_TRACE(c.dpi);
    Control control(WC_LISTVIEWW, LVS_REPORT, 300, 200);
    ListView list(control.Handle());
    ASSERT_TRUE(list.AddColumn(0, "first", 77));
    EXPECT_TRUE(list.AddColumns(kColumns, c.dpi));
    ASSERT_EQ(list.ColumnCount(), 4);
    EXPECT_EQ(list.ColumnWidth(0), 77);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.ColumnWidth(i + 1), c.widths[i]) << i;
    wchar_t heading[16] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = 16;
    SendMessageW(list.Handle(), LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(Narrow(heading), Cp936("提示间隔"));
  }
}

// A change of DPI keeps every column's share, whatever width it has now; a DPI that is
// not known leaves the widths alone.
TEST(ListView, RescaleColumnsKeepsEachColumnsShare) {
  Control control(WC_LISTVIEWW, LVS_REPORT, 300, 200);
  ListView list(control.Handle());
  constexpr ListColumn kColumns[] = {{"a", 100}, {"b", 33}};
  ASSERT_TRUE(list.AddColumns(kColumns, 96));
  list.SetColumnWidth(1, 51);
  list.RescaleColumns(96, 144);
  EXPECT_EQ(list.ColumnWidth(0), 150);
  EXPECT_EQ(list.ColumnWidth(1), 77);
  list.RescaleColumns(144, 96);
  EXPECT_EQ(list.ColumnWidth(0), 100);
  EXPECT_EQ(list.ColumnWidth(1), 51);
  list.RescaleColumns(0, 192);
  EXPECT_EQ(list.ColumnWidth(0), 100);
}

TEST(ProgressBar, RangeAndPositionReadBack) {
  Control control(PROGRESS_CLASSW, 0, 200, 20);
  ProgressBar bar(control.Handle());
  bar.SetRange(0, 100000);
  EXPECT_EQ(bar.Low(), 0);
  EXPECT_EQ(bar.High(), 100000);
  bar.SetPosition(70000);
  EXPECT_EQ(bar.Position(), 70000);
  bar.SetPosition(200000);
  EXPECT_EQ(bar.Position(), 100000) << "the control keeps the position within the range";
}

std::wstring TabText(HWND tabs, int index) {
  wchar_t text[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

TEST(TabControl, AddsTabsWhereToldAndSelectsOnlyExistingOnes) {
  Control control(WC_TABCONTROLW, 0, 300, 200);
  TabControl tabs(control.Handle());
  EXPECT_EQ(tabs.Selection(), -1);
  EXPECT_EQ(tabs.AddTab(0, Cp936("说明")), 0);
  EXPECT_EQ(tabs.AddTab(0, Cp936("协议")), 0);
  ASSERT_EQ(tabs.Count(), 2);
  EXPECT_EQ(TabText(tabs.Handle(), 0), L"\u534F\u8BAE");
  EXPECT_EQ(TabText(tabs.Handle(), 1), L"\u8BF4\u660E");

  EXPECT_TRUE(tabs.Select(1));
  EXPECT_EQ(tabs.Selection(), 1);
  EXPECT_FALSE(tabs.Select(2));
  EXPECT_EQ(tabs.Selection(), 1);
  EXPECT_TRUE(tabs.Select(0));
  EXPECT_EQ(tabs.Selection(), 0);
}

}  // namespace
}  // namespace folvane
