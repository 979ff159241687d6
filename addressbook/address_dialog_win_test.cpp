#include "addressbook/address_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "addressbook/addressbook_texts.h"
#include "framework/list_view.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/list_columns.h"
#include "tests/support/scripted_user_interface.h"

// The scripted steps use EXPECT only: a step that returned early would leave its dialog
// open and the test waiting.
namespace folvane {
namespace {

// "姓名不能为空！" spelled in code page 936, so a typo in the text cannot pass.
const std::string kEmptyNameBytes = "\xD0\xD5\xC3\xFB\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xA1";

RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  RECT units{x, y, width, height};
  MapDialogRect(dialog, &units);
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  if (EqualRect(&a, &b)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << a.left << "," << a.top << "," << a.right << "," << a.bottom << " is not "
                                     << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

HWND Editor(HWND dialog) { return GetDlgItem(GetDlgItem(dialog, IDL_CONTACT_FIELDS), IDE_FIELD_VALUE); }
ListView Fields(HWND dialog) { return ListView(GetDlgItem(dialog, IDL_CONTACT_FIELDS)); }
bool ReadOnly(HWND dialog, int id) { return GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY; }
void Type(HWND window, const std::string& cp936) { SetWindowTextW(window, Widen(cp936).c_str()); }
// Enter on a control, as the dialog's message loop hands it to the dialog manager.
void PressEnter(HWND dialog, HWND focus) {
  SetFocus(focus);
  MSG message{focus, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  IsDialogMessageW(dialog, &message);
}
bool Ended(HWND dialog) { return Dialog::FromHandle(dialog)->Ended(); }

Contact Zhang() {
  Contact contact = NewContact("\xD5\xC5\xC8\xFD");
  contact.fields[0].value = "13800000000";
  contact.fields[6].value = "\xB1\xB1\xBE\xA9";  // 北京
  return contact;
}

TEST(Address, TemplateAndViewingAnExistingContact) {
  ScriptedUserInterface ui;
  Contact listed = Zhang();
  DialogScript script;
  script.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), W("联系人"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_CONTACT_NAME)), W("张三"));
    EXPECT_TRUE(ReadOnly(dialog, IDE_CONTACT_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), W("修改"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), W("关闭"));
    EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr);
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDE_CONTACT_NAME)), DialogUnits(dialog, 7, 7, 158, 19)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), DialogUnits(dialog, 249, 7, 47, 15)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDL_CONTACT_FIELDS)), DialogUnits(dialog, 7, 33, 289, 142)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDE_VALUE_VIEW)), DialogUnits(dialog, 7, 180, 289, 41)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDCANCEL)), DialogUnits(dialog, 246, 225, 50, 14)));
    LONG viewStyle = GetWindowLongW(GetDlgItem(dialog, IDE_VALUE_VIEW), GWL_STYLE);
    EXPECT_TRUE((viewStyle & ES_MULTILINE) && (viewStyle & ES_READONLY) && (viewStyle & ES_WANTRETURN));

    // The value editor is hidden and sits inside the field list.
    HWND editor = Editor(dialog);
    EXPECT_NE(editor, nullptr);
    EXPECT_EQ(GetDlgItem(dialog, IDE_FIELD_VALUE), nullptr);
    EXPECT_FALSE(IsWindowVisible(editor));

    ListView fields = Fields(dialog);
    HWND list = fields.Handle();
    LONG style = GetWindowLongW(list, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_FALSE(style & (LVS_NOCOLUMNHEADER | LVS_EDITLABELS));
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 0, 127)));
    EXPECT_EQ(SendMessageW(list, LVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 255, 255)));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), ScaledForDpi(110, ScreenDpi()));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), ScaledForDpi(350, ScreenDpi()));
    wchar_t heading[16] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = 16;
    SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(std::wstring(heading), W("内容"));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), W("黑体"));

    EXPECT_EQ(fields.RowCount(), 10);
    for (int row = 0; row < fields.RowCount() && row < 10; ++row) {
      EXPECT_EQ(fields.CellText(row, 0, 64), DefaultContactKeys()[static_cast<std::size_t>(row)]);
      EXPECT_EQ(fields.CellText(row, 1, 64), listed.fields[static_cast<std::size_t>(row)].value);
    }
    // Viewing: the selected row's value is shown below; no row, no value.
    fields.SelectRow(6);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_VALUE_VIEW)), W("北京"));
    EXPECT_FALSE(IsWindowVisible(editor));
    fields.SelectRow(1);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_VALUE_VIEW)), L"");
    fields.SelectRow(0);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_VALUE_VIEW)), L"13800000000");
    // Enter while viewing does nothing: the dialog stays.
    PressEnter(dialog, GetDlgItem(dialog, IDL_CONTACT_FIELDS));
    EXPECT_FALSE(Ended(dialog));
    Click(dialog, IDCANCEL);
  });
  Address dialog(&listed, ui);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(ui.shown.empty());
}

// "修改" opens editing; selecting a row puts the editor over its value cell; each change
// of the editor goes into the cell and the working copy; "保存" copies it to the listed
// contact and goes back to viewing.
// The display-scaling end-to-end test runs this at 150 and 200 %: every key and heading
// shows whole, and so does a value as long as an address.
TEST(Address, EveryFieldShowsWholeAtTheScreensScaling) {
  ScriptedUserInterface ui;
  Contact listed = Zhang();
  listed.fields[5].value = "zhang.san@example.com";
  listed.fields[6].value = Cp936("北京市海淀区中关村大街27号");
  DialogScript script;
  script.Then([&](HWND dialog) {
    std::vector<CutText> cut = CutColumnTexts(GetDlgItem(dialog, IDL_CONTACT_FIELDS));
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    Click(dialog, IDCANCEL);
  });
  Address dialog(&listed, ui);
  dialog.Run(nullptr);
}

TEST(Address, EditsAValueInPlaceAndSaves) {
  ScriptedUserInterface ui;
  Contact listed = Zhang();
  DialogScript script;
  script.Then([&](HWND dialog) {
    Click(dialog, IDB_MODIFY_CONTACT);
    EXPECT_FALSE(ReadOnly(dialog, IDE_CONTACT_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), W("保存"));

    ListView fields = Fields(dialog);
    HWND editor = Editor(dialog);
    fields.SelectRow(5);
    EXPECT_TRUE(IsWindowVisible(editor));
    RECT cell{};
    EXPECT_TRUE(fields.CellRect(5, 1, cell));
    RECT placed = ClientRectOf(editor);
    EXPECT_EQ(placed.left, cell.left);
    EXPECT_EQ(placed.top, cell.top);
    EXPECT_EQ(placed.bottom - placed.top, cell.bottom - cell.top);
    EXPECT_EQ(placed.right - placed.left, SendMessageW(fields.Handle(), LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_EQ(TextOf(editor), L"");

    Type(editor, "z@example.org");
    EXPECT_EQ(fields.CellText(5, 1, 64), "z@example.org");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_VALUE_VIEW)), L"z@example.org");
    EXPECT_EQ(listed.fields[5].value, "");  // not before the save

    // Another row: the editor moves there with that row's text; the first keeps its edit.
    fields.SelectRow(0);
    EXPECT_EQ(TextOf(editor), L"13800000000");
    EXPECT_EQ(ClientRectOf(editor).top, [&] {
      RECT first{};
      fields.CellRect(0, 1, first);
      return first.top;
    }());
    EXPECT_EQ(fields.CellText(5, 1, 64), "z@example.org");

    // A scroll of the list takes the editor along with its row.
    for (int line = 0; line < 3; ++line) SendMessageW(fields.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_GT(fields.TopRow(), 0) << SendMessageW(fields.Handle(), LVM_GETCOUNTPERPAGE, 0, 0) << " rows per page";
    RECT scrolled{};
    fields.CellRect(0, 1, scrolled);
    EXPECT_EQ(ClientRectOf(editor).top, scrolled.top);
    SendMessageW(fields.Handle(), WM_VSCROLL, SB_TOP, 0);

    Type(GetDlgItem(dialog, IDE_CONTACT_NAME), "\xD5\xC5\xC8\xFD\xB7\xE1");  // 张三丰
    Click(dialog, IDB_MODIFY_CONTACT);
    EXPECT_TRUE(ReadOnly(dialog, IDE_CONTACT_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), W("修改"));
    EXPECT_FALSE(IsWindowVisible(editor));
    EXPECT_EQ(listed.name, "\xD5\xC5\xC8\xFD\xB7\xE1");
    EXPECT_EQ(listed.fields[5].value, "z@example.org");
    EXPECT_EQ(listed.fields[0].value, "13800000000");
    EXPECT_TRUE(IsWindowVisible(dialog));
    Click(dialog, IDCANCEL);
  });
  Address dialog(&listed, ui);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(ui.shown.empty());
}

// What is typed and not saved is dropped by "关闭"; Enter while editing saves.
TEST(Address, CloseDropsUnsavedEditsAndEnterSaves) {
  ScriptedUserInterface ui;
  Contact listed = Zhang();
  DialogScript script;
  script.Then([&](HWND dialog) {
    Click(dialog, IDB_MODIFY_CONTACT);
    Fields(dialog).SelectRow(0);
    Type(Editor(dialog), "1");
    Click(dialog, IDCANCEL);
  });
  {
    Address dialog(&listed, ui);
    EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  }
  EXPECT_EQ(listed.fields[0].value, "13800000000");

  script.Then([&](HWND dialog) {
    Click(dialog, IDB_MODIFY_CONTACT);
    Fields(dialog).SelectRow(0);
    Type(Editor(dialog), "2");
    PressEnter(dialog, Editor(dialog));
    EXPECT_EQ(listed.fields[0].value, "2");
    EXPECT_TRUE(ReadOnly(dialog, IDE_CONTACT_NAME));
    EXPECT_FALSE(Ended(dialog));
    Click(dialog, IDCANCEL);
  });
  Address dialog(&listed, ui);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(ui.shown.empty());
}

// A new contact starts in editing; an empty name is refused however the save is asked
// for, and the dialog ends with OK only after a save with a name.
TEST(Address, ANewContactNeedsItsNameAndEndsWithTheSave) {
  ScriptedUserInterface ui;
  DialogScript script;
  script.Then([&](HWND dialog) {
    EXPECT_FALSE(ReadOnly(dialog, IDE_CONTACT_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_CONTACT_NAME)), L"");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), W("保存"));
    EXPECT_EQ(Fields(dialog).RowCount(), 10);
    Fields(dialog).SelectRow(3);
    Type(Editor(dialog), "fax");
    Click(dialog, IDB_MODIFY_CONTACT);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown.empty() ? "" : ui.shown[0].text, kEmptyNameBytes);
    EXPECT_EQ(Cp936(addressbook_texts::kEmptyName), kEmptyNameBytes);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_MODIFY_CONTACT)), W("保存"));
    PressEnter(dialog, GetDlgItem(dialog, IDE_CONTACT_NAME));
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_FALSE(Ended(dialog));
    Type(GetDlgItem(dialog, IDE_CONTACT_NAME), "Li");
    PressEnter(dialog, GetDlgItem(dialog, IDE_CONTACT_NAME));
    EXPECT_TRUE(Ended(dialog));
  });
  Address dialog(nullptr, ui);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
  Contact added = dialog.TakeWorkingCopy();
  EXPECT_EQ(added.name, "Li");
  ASSERT_EQ(added.fields.size(), 10u);
  EXPECT_EQ(added.fields[3].value, "fax");
  EXPECT_EQ(added.fields[3].key, DefaultContactKeys()[3]);
}

}  // namespace
}  // namespace folvane
