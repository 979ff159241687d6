/*
 * Tests NewInfo through a scripted dialog. A series of bad names must each bring its own message
 * and keep the dialog open, until a 200-byte name is accepted. Cancelling must end the dialog at
 * once, with no message.
 */
#include "catalogue/new_info_dialog.h"

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Puts a code page 936 name into the field by widening it, which raises the same change
// notification that typing would.
void Type(HWND dialog, const std::string& cp936) { SetDlgItemTextW(dialog, IDE_ENTRY_NAME, Widen(cp936).c_str()); }

TEST(NewInfo, RefusesBadNamesWithTheirMessagesAndStaysOpen) {
  ScriptedUserInterface ui;
  DialogScript script;
  // 201 bytes is one past the limit, while the 200 'b's typed last are exactly at it and pass.
  const std::string tooLong(201, 'a');
  script.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), Widen(Cp936("重命名")));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDE_ENTRY_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_ENTRY_NAME)), L"");

    Type(dialog, tooLong);  // reported by the change itself
    ASSERT_EQ(ui.shown.size(), 1u);
    Click(dialog, IDOK);  // and again on OK
    // An empty field raises no notice on change; only OK reports it, so notices stay in step with
    // the clicks.
    Type(dialog, "");
    Click(dialog, IDOK);
    Type(dialog, "a\x95\x5C");
    Click(dialog, IDOK);
    // A character that code page 936 lacks is read as "?", never as a look-alike.
    SetDlgItemTextW(dialog, IDE_ENTRY_NAME, L"\x0E01x");
    Click(dialog, IDOK);
    Type(dialog, "..");
    Click(dialog, IDOK);
    Type(dialog, "Lpt3.dpg");
    Click(dialog, IDOK);
    Type(dialog, std::string(200, 'b'));
    Click(dialog, IDOK);
  });
  NewInfo dialog(Cp936("重命名"), ui);
  ASSERT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_EQ(dialog.Name(), std::string(200, 'b'));

  const std::string notOwnName =
      Cp936("名称不能以点或空格结尾，也不能是系统保留的设备名（CON、PRN、AUX、NUL、COM1至COM9、LPT1至LPT9）！");
  // Seven notices in all: two for the long name, then one per OK for each of the other five bad
  // names. The accepted name adds none.
  ASSERT_EQ(ui.shown.size(), 7u);
  EXPECT_EQ(ui.shown[0].text, Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  EXPECT_EQ(ui.shown[1].text, Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  EXPECT_EQ(ui.shown[2].text, Cp936("名称不能为空！"));
  EXPECT_EQ(ui.shown[3].text, Cp936("名称中不能包含/\\:*?\"<>|"));
  EXPECT_EQ(ui.shown[4].text, Cp936("名称中不能包含/\\:*?\"<>|"));
  EXPECT_EQ(ui.shown[5].text, notOwnName);
  EXPECT_EQ(ui.shown[6].text, notOwnName);
}

TEST(NewInfo, CancelEndsWithoutTesting) {
  ScriptedUserInterface ui;
  DialogScript script;
  script.Then([](HWND dialog) {
    Type(dialog, "");
    Click(dialog, IDCANCEL);
  });
  NewInfo dialog(Cp936("新建条目"), ui);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  // Cancel runs no name check, so even an empty field brings no notice.
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace folvane
