#include "catalogue/new_info_dialog.h"

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

void Type(HWND dialog, const std::string& cp936) { SetDlgItemTextW(dialog, IDE_ENTRY_NAME, Widen(cp936).c_str()); }

TEST(NewInfo, RefusesBadNamesWithTheirMessagesAndStaysOpen) {
  ScriptedUserInterface ui;
  DialogScript script;
  const std::string tooLong(201, 'a');
  script.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), Widen(Cp936("重命名")));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDE_ENTRY_NAME));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_ENTRY_NAME)), L"");

    Type(dialog, tooLong);  // reported by the change itself
    ASSERT_EQ(ui.shown.size(), 1u);
    Click(dialog, IDOK);  // and again on OK
    Type(dialog, "");
    Click(dialog, IDOK);
    Type(dialog, "a\x95\x5C");
    Click(dialog, IDOK);
    Type(dialog, std::string(200, 'b'));
    Click(dialog, IDOK);
  });
  NewInfo dialog(Cp936("重命名"), ui);
  ASSERT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_EQ(dialog.Name(), std::string(200, 'b'));

  ASSERT_EQ(ui.shown.size(), 4u);
  EXPECT_EQ(ui.shown[0].text, Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  EXPECT_EQ(ui.shown[1].text, Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  EXPECT_EQ(ui.shown[2].text, Cp936("名称不能为空！"));
  EXPECT_EQ(ui.shown[3].text, Cp936("名称中不能包含/\\:*?\"<>|"));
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
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace folvane
