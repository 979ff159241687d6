#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

class TrayIconRecords : public testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    tray_.Fill(owner_, icon_);
  }
  void TearDown() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  TrayIcon tray_;
};

TEST_F(TrayIconRecords, NameTheOwnerIdentifierAndCallbackWithTheirOwnFields) {
  struct Case {
    TrayRecord record;
    UINT flags;
    bool shown;
  };
  for (const Case& c : {Case{TrayRecord::Base, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO, true},
                        Case{TrayRecord::Lit, NIF_MESSAGE | NIF_ICON | NIF_TIP, true},
                        Case{TrayRecord::Dark, NIF_MESSAGE | NIF_ICON | NIF_TIP, false}}) {
    SCOPED_TRACE(static_cast<int>(c.record));
    const NOTIFYICONDATAW& record = tray_.Record(c.record);
    EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(record.hWnd, owner_);
    EXPECT_EQ(record.uID, 132u);
    EXPECT_EQ(record.uCallbackMessage, 1124u);
    EXPECT_EQ(record.uFlags, c.flags);
    EXPECT_EQ(record.hIcon, c.shown ? icon_ : nullptr);
    EXPECT_STREQ(record.szTip, L"Vantrelle");
  }
  const NOTIFYICONDATAW& base = tray_.Record(TrayRecord::Base);
  EXPECT_EQ(Narrow(base.szInfo), Cp936("右键单击图标可进行操作.\r\n当前无消息"));
  EXPECT_STREQ(base.szInfoTitle, L"Vantrelle");
  EXPECT_EQ(base.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(base.uTimeout, 1000u);
  EXPECT_STREQ(tray_.Record(TrayRecord::Lit).szInfo, L"");
}

// The tooltip field holds 127 bytes of code page 936: a double-byte character that would
// straddle the limit is left out whole.
TEST_F(TrayIconRecords, TooltipIsCutToItsBytesWhereACharacterEnds) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string a126(126, 'a');
  const std::string wide = Cp936("提");
  for (const Case& c : {Case{std::string(127, 'a'), std::string(127, 'a')},
                        Case{std::string(200, 'a'), std::string(127, 'a')}, Case{a126 + wide, a126},
                        Case{"a" + a126 + wide, "a" + a126}, Case{"\r\n" + Cp936("牙医"), "\r\n" + Cp936("牙医")}}) {
    tray_.SetTooltip(c.text);
    EXPECT_EQ(Narrow(tray_.Record(TrayRecord::Lit).szTip), c.shown);
    EXPECT_EQ(Narrow(tray_.Record(TrayRecord::Dark).szTip), c.shown);
    EXPECT_STREQ(tray_.Record(TrayRecord::Base).szTip, L"Vantrelle");
  }
  tray_.ClearBalloon();
  EXPECT_STREQ(tray_.Record(TrayRecord::Base).szInfo, L"");
}

// Under Wine the shell answers as Windows does: a modify reaches only an icon that exists.
TEST_F(TrayIconRecords, AddModifyAndRemoveReachTheShell) {
  ASSERT_TRUE(tray_.Add());
  EXPECT_TRUE(tray_.Modify(TrayRecord::Dark));
  EXPECT_TRUE(tray_.Modify(TrayRecord::Lit));
  EXPECT_TRUE(tray_.Remove());
  EXPECT_FALSE(tray_.Modify(TrayRecord::Lit));
}

}  // namespace
}  // namespace folvane
