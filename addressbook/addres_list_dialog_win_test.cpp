/*
 * Drives the address book dialog end to end through real windows. Each test stores an encoded book
 * in in-memory files and queues steps on a DialogScript; each step runs against the next dialog
 * that shows (the list, then a contact dialog it opens, then the list again). The steps act
 * through window messages, and the scripted user interface answers questions from a queue and
 * records each message shown. After Run returns, the tests decode what the closing wrote to check
 * the saved contacts.
 */
#include "addressbook/addres_list_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "addressbook/addressbook_texts.h"
#include "framework/list_view.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/list_columns.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

// The scripted steps use EXPECT only: a step that returned early would leave its dialog
// open and the test waiting.
namespace folvane {
namespace {

using Names = std::vector<std::string>;

// Names are kept as code page 936 bytes, the form the book stores and the list cells are read back
// in.
const std::string kZhangSan = "\xD5\xC5\xC8\xFD", kZhaoSi = "\xD5\xD4\xCB\xC4", kLi = "\xC0\xEE";
// "确定删除当前选中联系人么？" spelled in code page 936.
const std::string kDeleteQuestionBytes =
    "\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xB5\xB1\xC7\xB0\xD1\xA1\xD6\xD0\xC1\xAA\xCF\xB5\xC8\xCB\xC3\xB4\xA3\xBF";

// Width and height travel in right and bottom, so origin and size are each mapped to pixels and
// then added. For example, x 7 and width 62 give left = map(7) and right = map(7) + map(62), which
// can differ by a pixel from mapping 69 directly.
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

// Goes through the same code page 936 conversion the dialog uses for its own texts, so comparisons
// with window text match byte for byte.
std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }
ListView Rows(HWND dialog) { return ListView(GetDlgItem(dialog, IDL_CONTACTS)); }
Names RowNames(HWND dialog) {
  ListView rows = Rows(dialog);
  Names names;
  for (int row = 0; row < rows.RowCount(); ++row) names.push_back(rows.CellText(row, 0, 256));
  return names;
}
// Setting an edit's text sends EN_CHANGE before this returns, so the list has already been
// filtered again when the next line reads it.
void Search(HWND dialog, const std::string& cp936) {
  SetDlgItemTextW(dialog, IDE_CONTACT_SEARCH, Widen(cp936).c_str());
}
std::string SearchText(HWND dialog) { return Narrow(TextOf(GetDlgItem(dialog, IDE_CONTACT_SEARCH))); }

// Each test holds its address book in memory, stamped for this machine.
class AddresListTest : public testing::Test {
 protected:
  // The owner stamp of this machine makes the load read the file as Whole, not as foreign.
  void Store(const std::vector<Contact>& contacts) {
    files_.files[kAddressBookFile] = EncodeAddressBook(contacts, MakeOwnerStamp());
  }
  std::vector<Contact> Stored() {
    DecodedAddressBook decoded = DecodeAddressBook(files_.files.at(kAddressBookFile), MakeOwnerStamp());
    EXPECT_EQ(decoded.outcome, AddressBookRead::Whole);
    return decoded.contacts;
  }
  Names StoredNames() {
    Names names;
    for (const Contact& contact : Stored()) names.push_back(contact.name);
    return names;
  }
  // A fresh dialog each time; Run blocks until a step ends it and returns the end code.
  INT_PTR Run() {
    AddresList dialog(files_, ui_);
    return dialog.Run(nullptr);
  }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
  DialogScript script_;
};

TEST_F(AddresListTest, TemplateAndTheLoadedContacts) {
  Store({NewContact(kZhangSan), NewContact("Zhang"), NewContact(kZhaoSi)});
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), W("通讯录"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_ADD_CONTACT)), W("添加联系人"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_DELETE_CONTACT)), W("删除所选"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), W("显示联系人"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), W("关闭"));
    // Being the default button makes Enter reach OnOK.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    bool labelFound = false;
    // The label has no ID of its own, so it is found by its text among the children.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (TextOf(child) == W("查找联系人")) {
        labelFound = true;
        EXPECT_TRUE(SameRect(ClientRectOf(child), DialogUnits(dialog, 7, 7, 62, 14)));
      }
    }
    EXPECT_TRUE(labelFound);
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDE_CONTACT_SEARCH)), DialogUnits(dialog, 7, 23, 171, 14)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDB_ADD_CONTACT)), DialogUnits(dialog, 186, 22, 54, 16)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDL_CONTACTS)), DialogUnits(dialog, 7, 41, 233, 165)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDB_DELETE_CONTACT)), DialogUnits(dialog, 7, 231, 50, 14)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDOK)), DialogUnits(dialog, 137, 231, 50, 14)));
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDCANCEL)), DialogUnits(dialog, 190, 231, 50, 14)));
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDE_CONTACT_SEARCH), GWL_STYLE) & ES_AUTOHSCROLL);

    HWND list = GetDlgItem(dialog, IDL_CONTACTS);
    LONG style = GetWindowLongW(list, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(style & LVS_NOCOLUMNHEADER);
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    // The column's 550 is scaled by the screen's DPI, as AddColumns does with Dpi().
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), ScaledForDpi(550, ScreenDpi()));
    EXPECT_EQ(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 0, 127)));
    EXPECT_EQ(SendMessageW(list, LVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 255, 255)));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), W("黑体"));
    HDC screen = GetDC(nullptr);
    // At 96 DPI, MulDiv(16, 96, 72) rounds 21.33 to 21, so the expected height is -21.
    EXPECT_EQ(font.lfHeight, -MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, "Zhang", kZhaoSi}));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
  // A closing save that succeeds shows no message.
  EXPECT_TRUE(ui_.shown.empty());
}

// The display-scaling end-to-end test runs this at 150 and 200 %: a long name shows whole
// in the one column as it does at 100 %.
TEST_F(AddresListTest, EveryNameShowsWholeAtTheScreensScaling) {
  Store({NewContact(Cp936("北京市海淀区中关村科技有限公司王经理")), NewContact(kZhangSan),
         NewContact("Wolfeschlegelsteinhausen")});
  script_.Then([&](HWND dialog) {
    // Lists the cells whose text does not fit its column; an empty result means no name is cut.
    std::vector<CutText> cut = CutColumnTexts(GetDlgItem(dialog, IDL_CONTACTS));
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
}

// The filter runs on every change of the search text; the button shows the contact of
// the selected row, then clears the search and lists all.
TEST_F(AddresListTest, FiltersAndShowsTheSelectedRowsContact) {
  Store({NewContact(kZhangSan), NewContact("Zhang"), NewContact(kZhaoSi), NewContact(kLi)});
  script_.Then([&](HWND dialog) {
    Search(dialog, "Z");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, "Zhang", kZhaoSi}));
    Search(dialog, "zs");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, kZhaoSi}));
    // The prefix's match first, then the names read in pinyin.
    Search(dialog, "zh");
    EXPECT_EQ(RowNames(dialog), (Names{"Zhang", kZhangSan, kZhaoSi}));
    Search(dialog, "\xD5\xC5");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan}));
    Search(dialog, "zs");
    Click(dialog, IDOK);  // no row selected: nothing opens
    // Row 1 of the "zs" result is the second name listed above, which the contact dialog must
    // show.
    Rows(dialog).SelectRow(1);
    Click(dialog, IDOK);
  });
  script_.Then([&](HWND contact) {
    EXPECT_EQ(Narrow(TextOf(GetDlgItem(contact, IDE_CONTACT_NAME))), kZhaoSi);
    Click(contact, IDCANCEL);
  });
  // OnOK cleared the search, and that EN_CHANGE filtered again with an empty query, listing all
  // four in stored order.
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(SearchText(dialog), "");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, "Zhang", kZhaoSi, kLi}));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(script_.Done());
}

// A double click opens the row's contact; afterwards only that row shows its new name.
TEST_F(AddresListTest, ActivatedRowShowsTheRenamedContactWithoutFiltering) {
  Store({NewContact(kZhangSan), NewContact("Zhang"), NewContact(kZhaoSi)});
  script_.Then([&](HWND dialog) {
    Search(dialog, "zs");
    ListView rows = Rows(dialog);
    rows.SelectRow(1);
    RECT row{};
    rows.RowRect(1, row);
    LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    // Posted, not sent, so the clicks reach the list through the dialog's message loop after this
    // step returns, and LVN_ITEMACTIVATE then opens the contact dialog for row 1.
    PostMessageW(rows.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(rows.Handle(), WM_LBUTTONUP, 0, at);
    PostMessageW(rows.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(rows.Handle(), WM_LBUTTONUP, 0, at);
  });
  script_.Then([&](HWND contact) {
    EXPECT_EQ(Narrow(TextOf(GetDlgItem(contact, IDE_CONTACT_NAME))), kZhaoSi);
    Click(contact, IDB_MODIFY_CONTACT);
    SetDlgItemTextW(contact, IDE_CONTACT_NAME, L"Wang");
    Click(contact, IDB_MODIFY_CONTACT);
    Click(contact, IDCANCEL);
  });
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(SearchText(dialog), "zs");
    // The new name no longer matches "zs" yet stays in row 1, because the filter is not run again.
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, "Wang"}));
    Click(dialog, IDCANCEL);
  });
  Run();
  EXPECT_TRUE(script_.Done());
  // The renamed contact keeps its place in the stored order.
  EXPECT_EQ(StoredNames(), (Names{kZhangSan, "Zhang", "Wang"}));
}

// Deleting while filtered removes the selected row's contact after a Yes, then lists
// all while the search keeps its text.
TEST_F(AddresListTest, DeletesTheSelectedRowsContactAfterYes) {
  Store({NewContact(kZhangSan), NewContact("Zhang"), NewContact(kZhaoSi), NewContact(kLi)});
  // The first delete question is answered No, the second Yes.
  ui_.answers = {Answer::No, Answer::Yes};
  script_.Then([&](HWND dialog) {
    Search(dialog, "zs");
    Click(dialog, IDB_DELETE_CONTACT);  // no row selected: no question
    EXPECT_TRUE(ui_.shown.empty());
    Rows(dialog).SelectRow(1);
    Click(dialog, IDB_DELETE_CONTACT);
    // After the No, nothing was removed and the filtered rows are unchanged.
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, kZhaoSi}));
    Click(dialog, IDB_DELETE_CONTACT);
    EXPECT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(SearchText(dialog), "zs");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan, "Zhang", kLi}));
    Click(dialog, IDCANCEL);
  });
  Run();
  ASSERT_EQ(ui_.shown.size(), 2u);
  // Both questions carry the same text; the second is checked against the spelled bytes.
  EXPECT_EQ(ui_.shown[1].text, kDeleteQuestionBytes);
  EXPECT_EQ(ui_.shown[1].buttons, Buttons::YesNo);
  EXPECT_EQ(StoredNames(), (Names{kZhangSan, "Zhang", kLi}));
}

// A contact added with "保存" comes last and all are listed; one closed with "关闭" is
// not added. Closing without a change still writes the file.
TEST_F(AddresListTest, AddsOnlyASavedNewContact) {
  script_.Then([&](HWND dialog) {
    Search(dialog, "x");
    Click(dialog, IDB_ADD_CONTACT);
  });
  script_.Then([&](HWND contact) {
    SetDlgItemTextW(contact, IDE_CONTACT_NAME, L"Nobody");
    Click(contact, IDCANCEL);
  });
  script_.Then([&](HWND dialog) {
    // No file was stored, so the book opens empty; cancelling the new contact returns before the
    // search is cleared, which is why "x" is still there.
    EXPECT_EQ(Rows(dialog).RowCount(), 0);
    EXPECT_EQ(SearchText(dialog), "x");
    Click(dialog, IDB_ADD_CONTACT);
  });
  script_.Then([&](HWND contact) {
    SetDlgItemTextW(contact, IDE_CONTACT_NAME, Widen(kZhangSan).c_str());
    Click(contact, IDB_MODIFY_CONTACT);
  });
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(SearchText(dialog), "");
    EXPECT_EQ(RowNames(dialog), (Names{kZhangSan}));
    Click(dialog, IDCANCEL);
  });
  Run();
  EXPECT_TRUE(script_.Done());
  // The file did not exist before; the closing created it.
  EXPECT_EQ(StoredNames(), (Names{kZhangSan}));
}

// Closing without a change still writes the file anew: a key of no field is gone.
TEST_F(AddresListTest, ClosingWithoutAChangeRewritesTheFile) {
  // "Unknown" is the key of no field of a new contact, so the load drops it and the closing writes
  // the contact without it.
  Contact withUnknownKey = NewContact("a");
  withUnknownKey.fields.push_back({"Unknown", "x"});
  Store({withUnknownKey});
  // WM_CLOSE comes to OnCancel as IDCANCEL, which saves before ending.
  script_.Then([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_EQ(files_.files.at(kAddressBookFile), EncodeAddressBook({NewContact("a")}, MakeOwnerStamp()));
  EXPECT_FALSE(files_.Exists(std::string(kAddressBookFile) + ".new"));
}

// A save that fails keeps the book open with its contacts. No to giving them up keeps
// it; closing again once the cause is gone saves them, while Yes closes without them.
TEST_F(AddresListTest, AFailedSaveKeepsTheBookOpenUntilSavedOrGivenUp) {
  const std::string stored = EncodeAddressBook({NewContact("a")}, MakeOwnerStamp());
  // Both branches reuse the fixture: files and recorded messages are reset, and each run uses up
  // its own queued steps.
  for (bool giveUp : {false, true}) {
    SCOPED_TRACE(giveUp ? "given up" : "saved again");
    files_ = MemoryFiles();
    ui_.shown.clear();
    files_.files[kAddressBookFile] = stored;
    // Replacing the book file fails, so every save reports Failed and shows a file error.
    files_.failReplace = {kAddressBookFile};
    ui_.answers = {Answer::No};
    if (giveUp) ui_.answers.push_back(Answer::Yes);
    script_.Then([](HWND dialog) { Click(dialog, IDB_ADD_CONTACT); });
    script_.Then([](HWND contact) {
      SetDlgItemTextW(contact, IDE_CONTACT_NAME, L"b");
      Click(contact, IDB_MODIFY_CONTACT);
    });
    script_.Then([&](HWND dialog) {
      // This close shows the file error and then the question; the queued No keeps the dialog
      // open.
      Click(dialog, IDCANCEL);
      EXPECT_FALSE(Dialog::FromHandle(dialog)->Ended());
      EXPECT_TRUE(IsWindowVisible(dialog));
      EXPECT_EQ(RowNames(dialog), (Names{"a", "b"}));
      // With the failure gone, the second close writes both contacts and ends without a question.
      if (!giveUp) files_.failReplace.clear();
      Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(script_.Done());
    EXPECT_TRUE(ui_.answers.empty());
    // Saved again: one file error and one question. Given up: the second close fails too, so a
    // second error and question follow, and the Yes ends the dialog.
    ASSERT_EQ(ui_.shown.size(), giveUp ? 4u : 2u);
    EXPECT_TRUE(ui_.shown[0].fileError);
    EXPECT_EQ(ui_.shown[1].text, Cp936(addressbook_texts::kCloseWithoutSavingQuestion));
    EXPECT_EQ(ui_.shown[1].buttons, Buttons::YesNoDefaultNo);
    // When given up, the file still holds only what was stored before.
    EXPECT_EQ(StoredNames(), giveUp ? Names{"a"} : (Names{"a", "b"}));
  }
}

// The refusal is shown while the dialog opens; its file survives the closing.
TEST_F(AddresListTest, ARefusedFileSurvivesTheClosing) {
  // A stamp of another machine makes the load report a foreign owner and open the book empty, with
  // the file marked as kept.
  OwnerStamp other = StampOfSerial("ANOTHER-MACHINE");
  const std::string refused = EncodeAddressBook({NewContact("x")}, other);
  files_.files[kAddressBookFile] = refused;
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(Rows(dialog).RowCount(), 0);
    // The dialog manager turns Escape in the edit into IDCANCEL. With the file kept and no
    // contacts, WriteAddressBook leaves everything untouched, so no refused copy is made and the
    // file count stays 1.
    PostMessageW(GetDlgItem(dialog, IDE_CONTACT_SEARCH), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  Run();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(addressbook_texts::kForeignOwner));
  EXPECT_EQ(files_.files.at(kAddressBookFile), refused);
  EXPECT_EQ(files_.files.size(), 1u);
}

}  // namespace
}  // namespace folvane
