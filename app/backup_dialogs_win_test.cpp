/*
 * Drives the backup options dialog and the verification report through a scripted step that
 * inspects the open window and then presses a button, and checks what each dialog shows and gives
 * back. The step given to DialogScript::Then runs while the dialog is open. Run returns the button
 * that the click ended it with, and then the test reads the options' fields. InsideClient and
 * ExpectTextWhole are the layout checks that both tests share: every listed control lies in the
 * client area, and each text fits its control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/backup_options_dialog.h"
#include "app/verify_report_dialog.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/list_columns.h"

// The backup's options and the report of the verification: what they show and give
// back, every control inside the window and every text whole, at the screen's scaling
// (the test of display scaling runs them at 150 and 200 % too).
namespace folvane {
namespace {

// The client rectangle from GetClientRect starts at 0,0, so its right and bottom are the width and
// height that the control's rectangle is compared against.
bool InsideClient(HWND dialog, HWND control) {
  RECT client{};
  GetClientRect(dialog, &client);
  RECT rect = ClientRectOf(control);
  return rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom;
}

// The control's text, broken into lines at its width as a static control or a button
// breaks it, fits its height; a check box loses the box and its gap.
void ExpectTextWhole(HWND control, bool checkBox = false) {
  std::wstring text = TextOf(control);
  RECT client{};
  GetClientRect(control, &client);
  // For a check box the measuring width drops the box glyph and two edge widths. A 200-pixel
  // control with a 13-pixel glyph and 2-pixel edges measures at 183. The height starts at 0 so
  // that DT_CALCRECT grows the bottom to what the wrapped lines need.
  RECT needed{0, 0, client.right - (checkBox ? GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2 : 0),
              0};
  HDC dc = GetDC(control);
  // The control's own font must be selected into the DC, or DrawTextW measures with the DC's
  // default font; the previous object goes back before the DC is released.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  // With DT_WORDBREAK, one word longer than the width widens the rectangle, so the width is
  // checked as well as the height.
  EXPECT_LE(needed.right, client.right) << Narrow(text);
  EXPECT_LE(needed.bottom, client.bottom) << Narrow(text);
}

// Each box on its own: the other keeps its first state, so that one box read for the
// other shows.
TEST(BackupOptions, GivesBackEachBoxAsTheUserLeftItOnlyOnOk) {
  // A pointer to member lets one loop run the same cases on either field of BackupOptions.
  struct Box {
    int id;
    const wchar_t* text;
    bool BackupOptions::*field;
  };
  const Box boxes[] = {{IDC_BACKUP_VERSIONS, L"同时备份历史版本", &BackupOptions::withVersions},
                       {IDC_BACKUP_DAILY, L"每天自动备份到此文件夹", &BackupOptions::daily}};
  struct Case {
    bool before;
    bool toggle;
    int button;
    int result;
    bool after;
  };
  // The last case clicks the box and then cancels: Run gives IDCANCEL and the field keeps its
  // first state, false.
  const std::vector<Case> cases{
      {false, true, IDOK, IDOK, true},
      {true, false, IDOK, IDOK, true},
      {true, true, IDOK, IDOK, false},
      {false, true, IDCANCEL, IDCANCEL, false},
  };
  for (const Box& box : boxes) {
    // With exactly two boxes, the other is whichever one is not box.
    const Box& other = box.id == boxes[0].id ? boxes[1] : boxes[0];
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << box.id << " " << test.before << test.toggle << test.button);
      BackupOptions options;
      options.*box.field = test.before;
      options.*other.field = !test.before;
      DialogScript script;
      script.Then([&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), L"备份全部资料");
        for (const Box& shown : boxes) {
          HWND control = GetDlgItem(dialog, shown.id);
          EXPECT_EQ(TextOf(control), shown.text);
          ExpectTextWhole(control, true);
        }
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, box.id), BM_GETCHECK, 0, 0),
                  test.before ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, other.id), BM_GETCHECK, 0, 0),
                  test.before ? BST_UNCHECKED : BST_CHECKED);
        for (int id : {IDN_BACKUP_NOTE, IDC_BACKUP_VERSIONS, IDC_BACKUP_DAILY, IDOK, IDCANCEL}) {
          EXPECT_TRUE(InsideClient(dialog, GetDlgItem(dialog, id))) << id;
        }
        ExpectTextWhole(GetDlgItem(dialog, IDN_BACKUP_NOTE));
        // BM_CLICK toggles the check box as a user's click would, before the button press that
        // ends the dialog.
        if (test.toggle) SendMessageW(GetDlgItem(dialog, box.id), BM_CLICK, 0, 0);
        Click(dialog, test.button);
      });
      EXPECT_EQ(options.Run(nullptr), test.result);
      EXPECT_EQ(options.*box.field, test.after);
      // OnOK rewrites both fields, so this shows that the untouched box was read back from its own
      // control.
      EXPECT_EQ(options.*other.field, !test.before);
      EXPECT_TRUE(script.Done());
    }
  }
}

TEST(VerifyReport, ShowsTheSummaryAndARowForEachDamagedFileWhole) {
  // The model gives names and problems as Cp936 bytes, so the expected cells are their widened
  // forms; one name is plain ASCII.
  const std::vector<DamagedFile> damaged{
      {Cp936("旅行照片.dpg"), Cp936("第 3 个文件的记录被截断")},
      {"Addres.dat", Cp936("文件头的标记不对")},
      {Cp936("历史版本 3f2a…"), Cp936("内容与记录的 SHA-256 不符")},
  };
  // The second run has no rows: the list must still show both headings, with zero items.
  for (const std::vector<DamagedFile>& rows : {damaged, std::vector<DamagedFile>{}}) {
    SCOPED_TRACE(rows.size());
    VerifyReport report(Cp936("发现 3 处损坏，请看下面的列表："), rows);
    DialogScript script;
    script.Then([&](HWND dialog) {
      EXPECT_EQ(TextOf(dialog), L"校验全部资料");
      EXPECT_EQ(TextOf(GetDlgItem(dialog, IDN_VERIFY_SUMMARY)), L"发现 3 处损坏，请看下面的列表：");
      HWND list = GetDlgItem(dialog, IDL_VERIFY_PROBLEMS);
      EXPECT_EQ(ListViewHeading(list, 0), L"名称");
      EXPECT_EQ(ListViewHeading(list, 1), L"问题");
      // The count must match before the loop below reads the cells row by row.
      ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(rows.size()));
      for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(ListViewCell(list, static_cast<int>(row), 0), Widen(rows[row].name));
        EXPECT_EQ(ListViewCell(list, static_cast<int>(row), 1), Widen(rows[row].problem));
      }
      std::vector<CutText> cut = CutColumnTexts(list);
      EXPECT_TRUE(cut.empty()) << Describe(cut);
      for (int id : {IDN_VERIFY_SUMMARY, IDL_VERIFY_PROBLEMS, IDOK}) {
        EXPECT_TRUE(InsideClient(dialog, GetDlgItem(dialog, id))) << id;
      }
      ExpectTextWhole(GetDlgItem(dialog, IDN_VERIFY_SUMMARY));
      Click(dialog, IDOK);
    });
    EXPECT_EQ(report.Run(nullptr), IDOK);
    EXPECT_TRUE(script.Done());
  }
}

}  // namespace
}  // namespace folvane
