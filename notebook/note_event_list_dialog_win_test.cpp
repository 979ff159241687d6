/*
 * Drives the notebook dialog through real windows. A DialogScript runs each step against the next
 * dialog that appears, either the notebook or the editor it opens. The steps check the list's
 * columns, cells, DPI scaling and the event list behind them. Cells are read back in code page 936
 * and compared as UTF-8.
 */
#include "notebook/note_event_list_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/fake_clock.h"
#include "tests/support/list_columns.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

class NoteEventListTest : public testing::Test {
 protected:
  NoteEventListTest() {
    // Every event added here is assigned at this same second, so only its position keeps its id
    // apart from the others.
    clock_.now = LocalTime{2024, 3, 5, 8, 7, 9};
    // 5000 ms shows as 1分钟 and 1800000 ms as 30分钟; kWholePeriod and kStartDay both show 一次 (see
    // kMeeting and kB).
    Add(Cp936("会议"), "room 3", {2024, 3, 5, 8, 7}, {2024, 3, 6, 9, 0}, 5000, kWholePeriod);
    Add("B", "", {2023, 12, 31, 23, 59}, {2025, 1, 1, 0, 0}, 1800000, kStartDay);
  }

  void Add(std::string name, std::string content, EventTime start, EventTime end, std::uint32_t interval,
           std::int32_t mode) {
    auto event = std::make_unique<NoteEvent>();
    AssignEvent(*event, std::move(name), std::move(content), start, end, mode, interval,
                static_cast<std::uint32_t>(events_.Count()), clock_);
    events_.Append(std::move(event));
  }

  // Runs modally with no owner; the script's steps all run inside this call.
  INT_PTR Run() {
    NoteEventList dialog(events_, ui_, clock_);
    return dialog.Run(nullptr);
  }

  static std::vector<std::vector<std::string>> Rows(HWND dialog) {
    ListView list(GetDlgItem(dialog, IDL_EVENTS));
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < list.RowCount(); ++row) {
      std::vector<std::string> cells;
      // Six columns, each read with room for 300 characters and converted from code page 936 to
      // UTF-8 to match the literals below.
      for (int column = 0; column < 6; ++column) cells.push_back(Utf8FromCp936(list.CellText(row, column, 300)));
      rows.push_back(cells);
    }
    return rows;
  }

  static void SelectRow(HWND dialog, int row) { ListView(GetDlgItem(dialog, IDL_EVENTS)).SelectRow(row); }

  FakeClock clock_;
  ScriptedUserInterface ui_;
  DialogScript script_;
  EventList events_;
};

const std::vector<std::string> kMeeting = {"会议", "room 3", "2024-03-05 08:07", "2024-03-06 09:00", "一次", "1分钟"};
const std::vector<std::string> kB = {"B", "", "2023-12-31 23:59", "2025-01-01 00:00", "一次", "30分钟"};

TEST_F(NoteEventListTest, ShowsEveryEventInItsColumns) {
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), Widen(Cp936("记事本")));
    HWND list = GetDlgItem(dialog, IDL_EVENTS);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
    const int widths[] = {150, 140, 130, 130, 40, 60};
    const char* headings[] = {"名称", "内容", "开始时间", "结束时间", "重复方式", "提示间隔"};
    for (int i = 0; i < 6; ++i) {
      // The base widths scaled for the screen's DPI, which is the dialog's DPI in this fixture.
      EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0), ScaledForDpi(widths[i], ScreenDpi()));
      wchar_t text[32] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT;
      column.pszText = text;
      column.cchTextMax = 32;
      SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
      EXPECT_EQ(std::wstring(text), Widen(Cp936(headings[i])));
    }
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(Rows(dialog), (std::vector<std::vector<std::string>>{kMeeting, kB}));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
}

// The display-scaling end-to-end test runs this at 150 and 200 %. The repeat and interval
// headings are wider than their columns at every scaling, as the list's widths have
// them; every other heading and every cell shows whole.
TEST_F(NoteEventListTest, EveryCellShowsWholeAtTheScreensScaling) {
  Add(Cp936("季度总结与下一年的计划"), Cp936("带上笔记本和报表"), {2024, 12, 31, 23, 59}, {2025, 12, 31, 23, 59},
      3600000, kStartDay);
  script_.Then([&](HWND dialog) {
    std::vector<CutText> cut = CutColumnTexts(GetDlgItem(dialog, IDL_EVENTS));
    // A negative row marks a heading. The headings of columns 4 and 5 may be cut; every other text
    // must show whole.
    std::erase_if(cut, [](const CutText& text) { return text.row < 0 && text.column >= 4; });
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
}

// Moved to a monitor of twice the DPI, the list's columns keep their share of the list,
// also a column that the user has dragged wider.
TEST_F(NoteEventListTest, TheColumnsFollowANewDpi) {
  script_.Then([&](HWND dialog) {
    ListView list(GetDlgItem(dialog, IDL_EVENTS));
    // An odd width, set as if the user had dragged the column. After the change it must double
    // exactly, to 402.
    list.SetColumnWidth(1, 201);
    std::vector<int> before;
    for (int column = 0; column < 6; ++column) before.push_back(list.ColumnWidth(column));
    const int dpi = Dialog::FromHandle(dialog)->Dpi();
    EXPECT_EQ(dpi, ScreenDpi());
    RECT suggested = ScreenRect(dialog);
    // Both words carry the new DPI, as WM_DPICHANGED delivers it, and the suggested rectangle is
    // the dialog's current one.
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(Dialog::FromHandle(dialog)->Dpi(), 2 * dpi);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(list.ColumnWidth(column), 2 * before[column]) << column;
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(NoteEventListTest, NewOpenAndDeleteChangeTheListAndItsRows) {
  script_.Then([&](HWND dialog) {
    // Without a selection "打开" does nothing and "删除" asks nothing.
    Click(dialog, IDOK);
    Click(dialog, IDB_DELETE_EVENT);
    EXPECT_TRUE(ui_.shown.empty());
    // The editor the click opens runs the next step, which cancels it, before the click returns,
    // so the counts can be read right after.
    Click(dialog, IDB_NEW_EVENT);  // cancelled in the editor
    EXPECT_EQ(events_.Count(), 2u);
    EXPECT_EQ(Rows(dialog).size(), 2u);
  });
  script_.Then([](HWND editor) { Click(editor, IDCANCEL); });
  script_.Then([&](HWND dialog) {
    // The next step names the event and accepts it. On return the new row is the third, at the
    // current minute and with the new event's one-minute interval.
    Click(dialog, IDB_NEW_EVENT);  // confirmed in the editor
    ASSERT_EQ(events_.Count(), 3u);
    EXPECT_EQ(Rows(dialog)[2],
              (std::vector<std::string>{"new", "", "2024-03-05 08:07", "2024-03-05 08:07", "一次", "1分钟"}));
  });
  script_.Then([](HWND editor) {
    SetDlgItemTextW(editor, IDE_EVENT_NAME, L"new");
    Click(editor, IDOK);
  });
  script_.Then([&](HWND dialog) {
    SelectRow(dialog, 0);
    ui_.answers = {Answer::No};
    // Answered No, the question is shown and nothing is removed. Answered Yes, row 0 goes and the
    // remaining rows move up.
    Click(dialog, IDB_DELETE_EVENT);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui_.shown[0].text, Cp936("确定删除该项么？"));
    EXPECT_EQ(events_.Count(), 3u);
    ui_.answers = {Answer::Yes};
    Click(dialog, IDB_DELETE_EVENT);
    ASSERT_EQ(events_.Count(), 2u);
    EXPECT_EQ(events_.At(0).name, "B");
    EXPECT_EQ(Rows(dialog)[0], kB);

    // A double click opens the row under the pointer in the editor.
    HWND list = GetDlgItem(dialog, IDL_EVENTS);
    RECT row{};
    ListView(list).RowRect(1, row);
    LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    // The messages are posted, not sent, so the clicks reach the list after this step returns, and
    // the editor they open runs the next step.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
  });
  script_.Then([](HWND editor) {
    EXPECT_EQ(TextOf(GetDlgItem(editor, IDE_EVENT_NAME)), L"new");
    SetDlgItemTextW(editor, IDE_EVENT_NAME, L"renamed");
    Click(editor, IDOK);
  });
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(Rows(dialog)[1][0], "renamed");
    // "打开" on the selected row.
    SelectRow(dialog, 0);
    Click(dialog, IDOK);
  });
  script_.Then([](HWND editor) {
    EXPECT_EQ(TextOf(GetDlgItem(editor, IDE_EVENT_NAME)), L"B");
    Click(editor, IDCANCEL);
  });
  script_.Then([&](HWND dialog) { Click(dialog, IDCANCEL); });
  // The steps above run inside this call, in the order the dialogs appear.
  Run();
  ASSERT_EQ(events_.Count(), 2u);
  EXPECT_EQ(events_.At(1).name, "renamed");
  // Both events were confirmed in the editor and each got a new id, which KeepIdUnique keeps
  // apart.
  EXPECT_NE(events_.At(0).id, events_.At(1).id);
}

}  // namespace
}  // namespace folvane
