#include "password/change_password_dialog.h"

#include "framework/message_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "password/password_texts.h"
#include "password/stored_password.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/vault_files.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"

namespace folvane {
namespace {

std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

const char kNote[] = "请注意：初次设定密码,旧密码无需输入，直接输入新密码即可。";

// Whether the face that the font maps to draws every character of the text itself,
// without help from font linking.
void ExpectGlyphsForEveryCharacter(HFONT font, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SCOPED_TRACE(testing::Message() << "mapped to " << Narrow(face));
  EXPECT_EQ(GetTextCharset(dc), GB2312_CHARSET);
  std::vector<WORD> glyphs(text.size());
  ASSERT_EQ(
      GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
      text.size());
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "character " << i;
  SelectObject(dc, previous);
  DeleteDC(dc);
}

// The text of a message box: its static child with text (the id differs between
// Windows and Wine).
std::wstring MessageText(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring_view(name) == L"Static" && !TextOf(child).empty()) return TextOf(child);
  }
  return {};
}

// The icon a message box shows: its static child with the icon style.
HICON IconOf(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  return nullptr;
}

// A step that expects a message box with the text and closes it with OK.
DialogScript::Step Expect(std::wstring text) {
  return [text](HWND box) {
    EXPECT_EQ(MessageText(box), text);
    Click(box, IDOK);
  };
}

void Type(HWND dialog, const std::string& oldText, const std::string& newText, const std::string& repeated) {
  SetDlgItemTextW(dialog, IDE_OLD_PASSWORD, Widen(oldText).c_str());
  SetDlgItemTextW(dialog, IDE_NEW_PASSWORD, Widen(newText).c_str());
  SetDlgItemTextW(dialog, IDE_REPEAT_PASSWORD, Widen(repeated).c_str());
}

// A scratch program folder with its Data folder; the working directory starts
// elsewhere, as the dialog must find Data/Pass from the program folder.
class ChangePasswordDialog : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / L"folvane_change_password";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / L"Data");
    SetProgramFolder(Narrow(folder_.wstring()));
    SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
    SetProgramFolder("");
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path PassFile() const { return folder_ / L"Data" / L"Pass"; }
  std::filesystem::path SettingsFile() const { return folder_ / L"Settings.txt"; }
  std::string SettingsBytes() const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteSettingsBytes(const std::string& bytes) const { std::ofstream(SettingsFile(), std::ios::binary) << bytes; }
  std::string PassBytes() const {
    std::ifstream in(PassFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  StoredPassword Stored() {
    SetCurrentDirectoryW(folder_.c_str());
    return ReadStoredPassword(SystemFileAccess());
  }
  bool WritePassword(const std::string& text) {
    SetCurrentDirectoryW(folder_.c_str());
    bool written = WriteStoredPassword(SystemFileAccess(), text);
    SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
    return written;
  }

  std::filesystem::path folder_;
};

TEST_F(ChangePasswordDialog, HasItsTemplateAndARedNoteInItsOwnFont) {
  DialogScript script;
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), W("修改密码"));
    for (int id : {IDE_OLD_PASSWORD, IDE_NEW_PASSWORD, IDE_REPEAT_PASSWORD}) {
      EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_PASSWORD) << id;
    }
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_REMOVE_PASSWORD)), W("取消密码"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), W("确定"));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), W("取消"));
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    HWND note = GetDlgItem(dialog, IDN_PASSWORD_NOTE);
    EXPECT_EQ(TextOf(note), W(kNote));
    // The note has a font of its own that draws the whole note. The test prefix maps
    // the face to a Kai face, so the face counts as installed and is kept.
    HFONT noteFont = reinterpret_cast<HFONT>(SendMessageW(note, WM_GETFONT, 0, 0));
    ASSERT_NE(noteFont, nullptr);
    EXPECT_NE(noteFont, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    LOGFONTW font{};
    GetObjectW(noteFont, sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), W("华文行楷"));
    ExpectGlyphsForEveryCharacter(noteFont, W(kNote));

    // Its text is drawn red; the other labels keep their colour.
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(note));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    SetTextColor(dc, RGB(0, 0, 0));
    HWND label = GetWindow(dialog, GW_CHILD);
    ASSERT_NE(label, note);
    SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    EXPECT_NE(GetTextColor(dc), RGB(255, 0, 0));
    DeleteDC(dc);
    Click(dialog, IDCANCEL);
  });
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  EXPECT_FALSE(std::filesystem::exists(PassFile()));
}

// A face that the system lacks gives way to a face with the glyphs: with the default
// character set the mapper would pick a face without Chinese glyphs, and the note would
// be a row of empty boxes.
TEST(ChangePasswordNoteFont, DrawsTheNoteWhetherOrNotTheFaceIsInstalled) {
  for (const char* face : {"华文行楷", "没有这种字体"}) {
    SCOPED_TRACE(face);
    HFONT font = CreateNoteFont(W(face), 10);
    ASSERT_NE(font, nullptr);
    ExpectGlyphsForEveryCharacter(font, W(kNote));
    DeleteObject(font);
  }
}

// Refusals keep the dialog open with its fields; the first password is set with an
// empty old field, and only the first 63 bytes of each field count.
TEST_F(ChangePasswordDialog, SetsThePasswordAfterRefusals) {
  const std::string first63 = std::string(61, 'p') + Cp936("密");
  ASSERT_EQ(first63.size(), 63u);
  DialogScript script;
  script.Then([](HWND dialog) {
    Type(dialog, "x", "new", "new");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("旧密码不正确，无法更改！")));
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_OLD_PASSWORD)), L"x");
    Type(dialog, "", "", "new");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("密码不能为空！")));
  script.Then([](HWND dialog) {
    Type(dialog, "", "new", "New");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("新密码重复输入不同，请确认后重新输入！")));
  script.Then([&](HWND dialog) {
    Type(dialog, "", first63 + "one", first63 + "two");
    PostMessageW(GetDlgItem(dialog, IDE_OLD_PASSWORD), WM_KEYDOWN, VK_RETURN, 0);
  });
  script.Then(Expect(W("密码修改成功！")));
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);

  EXPECT_EQ(PassBytes().size(), 56u);
  StoredPassword stored = Stored();
  ASSERT_EQ(stored.kind, StoredPassword::Kind::Hashed);
  EXPECT_TRUE(VerifyPassword(stored, first63));
  EXPECT_FALSE(VerifyPassword(stored, first63 + "one"));
}

TEST_F(ChangePasswordDialog, RemovesThePasswordWithTheRightOldOne) {
  ASSERT_TRUE(WritePassword("old"));
  DialogScript script;
  script.Then([](HWND dialog) {
    Type(dialog, "Old", "", "");
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  script.Then(Expect(W("旧密码不正确，无法更改！")));
  script.Then([](HWND dialog) {
    Type(dialog, "old", "whatever", "differs");
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  script.Then(Expect(W("密码删除成功！")));
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_FALSE(std::filesystem::exists(PassFile()));
}

// Another program holds Data/Pass open without delete sharing: the platform's reason is
// shown, the file and the dialog stay.
TEST_F(ChangePasswordDialog, ReportsARefusedRemovalWithThePlatformsMessage) {
  ASSERT_TRUE(WritePassword("old"));
  HANDLE holder = CreateFileW(PassFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const std::wstring reason = Widen(SystemFileAccess().ErrorMessage(FileError{ERROR_SHARING_VIOLATION}));
  DialogScript script;
  script.Then([](HWND dialog) {
    Type(dialog, "old", "", "");
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  // The file-error box: the file, the system's reason and the stop icon.
  script.Then([reason](HWND box) {
    EXPECT_EQ(MessageText(box), L"Data/Pass\r\n" + reason);
    EXPECT_EQ(IconOf(box), LoadIconW(nullptr, IDI_HAND));
    Click(box, IDOK);
  });
  script.Then([](HWND dialog) { Click(dialog, IDCANCEL); });
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  CloseHandle(holder);
  EXPECT_TRUE(std::filesystem::exists(PassFile()));
}

// The encryption and the auto-lock beside the password: what a plain archive and an
// encrypted one offer when the dialog opens.
TEST_F(ChangePasswordDialog, OffersEncryptionToAPlainArchiveAndNewKeysToAnEncryptedOne) {
  struct Case {
    bool encrypted;
    bool encryptEnabled;
    bool changeKeysVisible;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
    SCOPED_TRACE(c.encrypted ? "encrypted" : "plain");
    DialogScript script;
    script.Then([&](HWND dialog) {
      HWND encrypt = GetDlgItem(dialog, IDC_ENCRYPT_ALL);
      EXPECT_EQ(TextOf(encrypt), W("加密全部资料（推荐）"));
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ENCRYPT_ALL), BST_CHECKED);
      EXPECT_EQ(IsWindowEnabled(encrypt) != FALSE, c.encryptEnabled);
      HWND changeKeys = GetDlgItem(dialog, IDC_CHANGE_KEYS);
      EXPECT_EQ(TextOf(changeKeys), W("同时更换加密密钥"));
      EXPECT_EQ(IsWindowVisible(changeKeys) != FALSE, c.changeKeysVisible);
      EXPECT_TRUE(IsWindowEnabled(changeKeys));
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHANGE_KEYS), BST_UNCHECKED);
      HWND minutes = GetDlgItem(dialog, IDE_AUTO_LOCK_MINUTES);
      EXPECT_EQ(TextOf(minutes), L"15");
      EXPECT_TRUE(GetWindowLongW(minutes, GWL_STYLE) & ES_NUMBER);
      EXPECT_EQ(SendMessageW(minutes, EM_GETLIMITTEXT, 0, 0), 4);
      // Every control lies inside the dialog's client area.
      RECT client{};
      GetClientRect(dialog, &client);
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT at = ClientRectOf(child);
        EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.right <= client.right && at.bottom <= client.bottom)
            << Narrow(TextOf(child));
      }
      Click(dialog, IDCANCEL);
    });
    MessageBoxInterface messages;
    ChangePassword dialog(SystemFileAccess(), messages, c.encrypted);
    EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
    EXPECT_FALSE(dialog.encryptRequested || dialog.rekeyRequested || dialog.removeRequested);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  }
}

// OK reports what the archive is to become; the password's checks and its file are
// those of before whatever the boxes say.
TEST_F(ChangePasswordDialog, ReportsTheConversionThatTheBoxesAskFor) {
  struct Case {
    const char* name;
    bool encrypted;
    bool tickEncrypt;
    bool tickChangeKeys;
    bool encryptRequested;
    bool rekeyRequested;
  };
  const Case cases[] = {
      {"plain, encryption ticked", false, true, false, true, false},
      {"plain, encryption unticked", false, false, false, false, false},
      // The box of new keys is hidden for a plain archive: ticked anyway, it asks nothing.
      {"plain, new keys ticked behind", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WritePassword("old"));
    DialogScript script;
    script.Then([&](HWND dialog) {
      // A refusal first: nothing is reported while the dialog stays open.
      Type(dialog, "wrong", "new", "new");
      CheckDlgButton(dialog, IDC_ENCRYPT_ALL, c.tickEncrypt ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_CHANGE_KEYS, c.tickChangeKeys ? BST_CHECKED : BST_UNCHECKED);
      Click(dialog, IDOK);
    });
    script.Then(Expect(W("旧密码不正确，无法更改！")));
    script.Then([](HWND dialog) {
      Type(dialog, "old", "new", "new");
      Click(dialog, IDOK);
    });
    script.Then(Expect(W("密码修改成功！")));
    MessageBoxInterface messages;
    ChangePassword dialog(SystemFileAccess(), messages, c.encrypted);
    EXPECT_EQ(dialog.Run(nullptr), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(dialog.encryptRequested, c.encryptRequested);
    EXPECT_EQ(dialog.rekeyRequested, c.rekeyRequested);
    EXPECT_FALSE(dialog.removeRequested);
    EXPECT_EQ(dialog.newPassword, c.encryptRequested || c.rekeyRequested ? "new" : "");
    StoredPassword stored = Stored();
    EXPECT_TRUE(VerifyPassword(stored, "new"));
    EXPECT_EQ(dialog.autoLockMinutes, 15);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  }
}

// The minutes come from the settings file and go back into it, the other settings kept;
// with the password fields empty a change of the minutes needs no password.
TEST_F(ChangePasswordDialog, KeepsTheAutoLockMinutesInTheSettingsFile) {
  ASSERT_TRUE(WritePassword("old"));
  const std::string before = PassBytes();
  WriteSettingsBytes("AutoBackup.Versions=1\r\nLock.AutoMinutes=30\r\n");
  DialogScript script;
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_AUTO_LOCK_MINUTES)), L"30");
    SetDlgItemTextW(dialog, IDE_AUTO_LOCK_MINUTES, L"");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("请填写自动锁定的分钟数（填 0 则从不自动锁定）。")));
  script.Then([](HWND dialog) {
    SetDlgItemTextW(dialog, IDE_AUTO_LOCK_MINUTES, L"0");
    Click(dialog, IDOK);
  });
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages, true);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(dialog.autoLockMinutes, 0);
  EXPECT_FALSE(dialog.encryptRequested || dialog.rekeyRequested || dialog.removeRequested);
  EXPECT_EQ(SettingsBytes(), "AutoBackup.Versions=1\r\nLock.AutoMinutes=0\r\n");
  EXPECT_EQ(PassBytes(), before);
}

// Unchanged minutes and empty fields are no request: the password's own checks answer.
TEST_F(ChangePasswordDialog, EmptyFieldsWithTheSameMinutesAreStillCheckedAsAPassword) {
  DialogScript script;
  script.Then([](HWND dialog) { Click(dialog, IDOK); });
  script.Then(Expect(W("密码不能为空！")));
  script.Then([](HWND dialog) {
    SetDlgItemTextW(dialog, IDE_AUTO_LOCK_MINUTES, L"20");
    Type(dialog, "", "new", "new");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("密码修改成功！")));
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(VerifyPassword(Stored(), "new"));
  EXPECT_EQ(SettingsBytes(), "Lock.AutoMinutes=20\r\n");
}

// An encrypted archive: the password is the key header's (no Data/Pass), a change only
// rewraps the keys, and "取消密码" asks before it reports the decryption.
class ChangePasswordEncrypted : public ChangePasswordDialog {
 protected:
  void SetUp() override {
    ChangePasswordDialog::SetUp();
    std::optional<std::string> code = NewRecoveryCode();
    ASSERT_TRUE(code);
    KeyHeader header;
    ASSERT_TRUE(WrapKeys(keys_, "old", *code, header, 1000));
    SetCurrentDirectoryW(folder_.c_str());
    ASSERT_TRUE(WriteKeyHeaders(SystemFileAccess(), "Data", header).ok());
    SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
  }
  std::optional<DataKeys> KeysOf(const std::string& password) {
    SetCurrentDirectoryW(folder_.c_str());
    StoredKeyHeader stored = ReadKeyHeaders(SystemFileAccess(), "Data");
    return UnwrapWithPassword(stored.header, password);
  }

  DataKeys keys_ = TestVaultKeys();
};

TEST_F(ChangePasswordEncrypted, ChangesThePasswordAndAsksForNewKeysOnlyWhenTicked) {
  for (bool newKeys : {false, true}) {
    SCOPED_TRACE(newKeys ? "new keys" : "same keys");
    const std::string from = newKeys ? "middle" : "old";
    const std::string to = newKeys ? "new" : "middle";
    DialogScript script;
    script.Then([&](HWND dialog) {
      Type(dialog, from, to, to);
      CheckDlgButton(dialog, IDC_CHANGE_KEYS, newKeys ? BST_CHECKED : BST_UNCHECKED);
      Click(dialog, IDOK);
    });
    script.Then(Expect(W("密码修改成功！")));
    MessageBoxInterface messages;
    ChangePassword dialog(SystemFileAccess(), messages, true);
    EXPECT_EQ(dialog.Run(nullptr), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(dialog.encryptRequested);
    EXPECT_FALSE(dialog.removeRequested);
    EXPECT_EQ(dialog.rekeyRequested, newKeys);
    EXPECT_EQ(dialog.newPassword, newKeys ? to : "");
    std::optional<DataKeys> keys = KeysOf(to);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->id, keys_.id);
    EXPECT_FALSE(KeysOf(from));
    EXPECT_FALSE(std::filesystem::exists(PassFile()));
  }
}

TEST_F(ChangePasswordEncrypted, RemovingTheDecryptionIsAskedFirst) {
  const std::wstring question = W(password_texts::kDecryptQuestion);
  DialogScript script;
  script.Then([](HWND dialog) {
    Type(dialog, "wrong", "", "");
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  script.Then(Expect(W("旧密码不正确，无法更改！")));
  script.Then([](HWND dialog) {
    Type(dialog, "old", "", "");
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  script.Then([&](HWND box) {
    EXPECT_EQ(MessageText(box), question);
    Click(box, IDNO);
  });
  script.Then([](HWND dialog) {
    EXPECT_TRUE(IsWindowVisible(dialog)) << "No keeps the dialog open";
    Click(dialog, IDB_REMOVE_PASSWORD);
  });
  script.Then([&](HWND box) {
    EXPECT_EQ(MessageText(box), question);
    Click(box, IDYES);
  });
  MessageBoxInterface messages;
  ChangePassword dialog(SystemFileAccess(), messages, true);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(dialog.removeRequested);
  EXPECT_FALSE(dialog.encryptRequested || dialog.rekeyRequested);
  // The decryption is the caller's: the header is still there and still opens.
  EXPECT_TRUE(KeysOf("old"));
}

}  // namespace
}  // namespace folvane
