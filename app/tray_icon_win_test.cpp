#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

class TrayIconRecords : public testing::Test {
 protected:
  struct Sent {
    DWORD message;
    NOTIFYICONDATAW record;
  };

  void SetUp() override {
    owner_ = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    tray_.Fill(owner_, icon_);
    recorded_.Fill(owner_, icon_);
  }
  void TearDown() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  TrayIcon tray_;
  // Stands in for the shell and keeps a copy of every record handed to it.
  std::vector<Sent> sent_;
  TrayIcon recorded_{[this](DWORD message, NOTIFYICONDATAW* record) {
    sent_.push_back(Sent{message, *record});
    return TRUE;
  }};
};

// What the shell receives: the fixed identity of the program's icon in every record, the
// balloon only when the icon is added, the tooltip of the due events only in a blink.
TEST_F(TrayIconRecords, TheShellReceivesTheIconsFixedFields) {
  ASSERT_TRUE(recorded_.Add());
  ASSERT_TRUE(recorded_.Modify(TrayRecord::Dark));
  ASSERT_TRUE(recorded_.Modify(TrayRecord::Lit));
  recorded_.SetTooltip("\r\n" + Cp936("牙医"));
  ASSERT_TRUE(recorded_.Modify(TrayRecord::Lit));
  recorded_.ClearBalloon();
  ASSERT_TRUE(recorded_.Add());
  ASSERT_TRUE(recorded_.Remove());

  constexpr UINT kBlinkFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  constexpr UINT kBaseFlags = kBlinkFlags | NIF_INFO;
  struct Expected {
    DWORD message;
    UINT flags;
    bool iconShown;
    const wchar_t* tip;
    const wchar_t* balloon;
  };
  const Expected expected[] = {
      {NIM_ADD, kBaseFlags, true, L"Vantrelle", L"右键单击图标可进行操作.\r\n当前无消息"},
      {NIM_MODIFY, kBlinkFlags, false, L"Vantrelle", L""},
      {NIM_MODIFY, kBlinkFlags, true, L"Vantrelle", L""},
      {NIM_MODIFY, kBlinkFlags, true, L"\r\n牙医", L""},
      {NIM_ADD, kBaseFlags, true, L"Vantrelle", L""},
      {NIM_DELETE, kBaseFlags, true, L"Vantrelle", L""},
  };
  ASSERT_EQ(sent_.size(), std::size(expected));
  for (std::size_t i = 0; i < sent_.size(); ++i) {
    SCOPED_TRACE(i);
    const NOTIFYICONDATAW& record = sent_[i].record;
    const Expected& e = expected[i];
    EXPECT_EQ(sent_[i].message, e.message);
    EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(record.hWnd, owner_);
    EXPECT_EQ(record.uID, 132u);
    EXPECT_EQ(record.uCallbackMessage, WM_USER + 100u);
    EXPECT_EQ(record.uFlags, e.flags);
    EXPECT_EQ(record.hIcon, e.iconShown ? icon_ : nullptr);
    EXPECT_EQ(std::wstring(record.szTip), e.tip);
    EXPECT_EQ(std::wstring(record.szInfo), e.balloon);
    if (e.flags & NIF_INFO) {
      EXPECT_EQ(std::wstring(record.szInfoTitle), L"Vantrelle");
      EXPECT_EQ(record.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
      EXPECT_EQ(record.uTimeout, 1000u);
    }
  }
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

// A warning's balloon changes only the balloon of the icon that is there, and leaves the
// records as they were for the next add or blink.
TEST_F(TrayIconRecords, AWarningIsABalloonOfItsOwn) {
  ASSERT_TRUE(recorded_.Add());
  const std::string longText = Cp936("自动备份没有完成：") + std::string(300, 'x');
  ASSERT_TRUE(recorded_.ShowWarning(Cp936("自动备份没有完成"), longText));
  ASSERT_EQ(sent_.size(), 2u);
  const NOTIFYICONDATAW& record = sent_[1].record;
  EXPECT_EQ(sent_[1].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(record.hWnd, owner_);
  EXPECT_EQ(record.uID, 132u);
  EXPECT_EQ(record.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_EQ(std::wstring(record.szInfoTitle), L"自动备份没有完成");
  EXPECT_EQ(Narrow(record.szInfo), longText.substr(0, TrayIcon::kBalloonTextBytes));
  EXPECT_STREQ(recorded_.Record(TrayRecord::Base).szInfo, L"右键单击图标可进行操作.\r\n当前无消息");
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
