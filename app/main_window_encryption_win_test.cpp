#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "entry/entry_package.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"

// The password dialog's OK on the real window: with "加密全部资料" ticked the archive is
// encrypted under the window, the recovery code is shown once, and the window lists the
// entries through the vault; "取消密码" turns it back into plain files.
namespace folvane {
namespace {

class MainWindowEncryption : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    std::filesystem::path source = scratch_.WidePath() + L"\\a.txt";
    { std::ofstream(source) << "stored text"; }
    ScriptedUserInterface quiet;
    auto entry = EntryPackage::OpenEntry("diary", SystemFileAccess(), quiet);
    ASSERT_TRUE(entry->AddFile(Narrow(source.wstring())));
  }
  void TearDown() override { SetProgramFolder(""); }

  static int EntriesListed(HWND main) {
    return static_cast<int>(SendDlgItemMessageW(main, IDL_ENTRIES, LB_GETCOUNT, 0, 0));
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
};

// The visible dialog of this thread with this caption; none when there is none.
HWND DialogTitled(const char* caption) {
  struct Search {
    std::wstring caption;
    HWND found = nullptr;
  } search{Widen(Cp936(caption)), nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        auto& search = *reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) == L"#32770" && IsWindowVisible(window) && TextOf(window) == search.caption) {
          search.found = window;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The steps after the first click on the password button, each taken once what it waits
// for is there: a progress window may come and go between them, which a script of
// activations would take for one of its dialogs.
struct Conversions {
  VaultFileAccess* vault = nullptr;
  ScriptedUserInterface* ui = nullptr;
  HWND main = nullptr;
  int step = 0;
  std::wstring shownCode;
  bool codeOpensTheHeader = false;
  int listedWhenEncrypted = -1;
  std::set<std::wstring> sealedFiles;
  std::set<std::wstring> plainFiles;
  int listedWhenPlain = -1;
  std::set<std::wstring> (*dataFiles)() = nullptr;
};
Conversions* running = nullptr;

void CALLBACK TakeNextStep(HWND, UINT, UINT_PTR, DWORD) {
  Conversions& c = *running;
  const bool mainFree = IsWindowEnabled(c.main) && !DialogTitled("恢复码") && !DialogTitled("修改密码");
  switch (c.step) {
    case 0:
      if (HWND dialog = DialogTitled("修改密码")) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ENCRYPT_ALL), BST_CHECKED);
        SetDlgItemTextW(dialog, IDE_NEW_PASSWORD, L"secret");
        SetDlgItemTextW(dialog, IDE_REPEAT_PASSWORD, L"secret");
        ++c.step;
        Click(dialog, IDOK);
      }
      return;
    case 1:
      if (HWND code = DialogTitled("恢复码")) {
        c.shownCode = TextOf(GetDlgItem(code, IDE_RECOVERY_CODE_SHOWN));
        StoredKeyHeader stored = ReadKeyHeaders(SystemFileAccess(), kDataFolder);
        std::optional<DataKeys> keys = UnwrapWithRecoveryCode(stored.header, Narrow(c.shownCode));
        c.codeOpensTheHeader = keys && keys->id == c.vault->UnlockedKeyId();
        ++c.step;
        Click(code, IDOK);
      }
      return;
    case 2:
      if (!mainFree) return;
      c.listedWhenEncrypted = static_cast<int>(SendDlgItemMessageW(c.main, IDL_ENTRIES, LB_GETCOUNT, 0, 0));
      c.sealedFiles = c.dataFiles();
      ++c.step;
      PostMessageW(c.main, WM_COMMAND, IDB_PASSWORD, 0);
      return;
    case 3:
      if (HWND dialog = DialogTitled("修改密码")) {
        SetDlgItemTextW(dialog, IDE_OLD_PASSWORD, L"secret");
        // The question that the archive will be decrypted.
        c.ui->answers.push_back(Answer::Yes);
        ++c.step;
        Click(dialog, IDB_REMOVE_PASSWORD);
      }
      return;
    case 4:
      if (!mainFree || c.vault->Encrypted()) return;
      c.listedWhenPlain = static_cast<int>(SendDlgItemMessageW(c.main, IDL_ENTRIES, LB_GETCOUNT, 0, 0));
      c.plainFiles = c.dataFiles();
      ++c.step;
      c.ui->answers.push_back(Answer::Yes);
      PostMessageW(c.main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
      return;
    default: return;
  }
}

std::wstring scratchPath;
std::set<std::wstring> FilesOfData() {
  std::set<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(scratchPath + L"\\Data")) {
    names.insert(item.path().filename().wstring());
  }
  return names;
}

TEST_F(MainWindowEncryption, SettingAPasswordEncryptsShowsTheCodeOnceAndRemovingItDecrypts) {
  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui_);
  scratchPath = scratch_.WidePath();
  Conversions conversions;
  conversions.vault = &vault;
  conversions.ui = &ui_;
  conversions.dataFiles = &FilesOfData;
  running = &conversions;
  UINT_PTR stepper = 0;
  script.Then([&](HWND main) {
    EXPECT_EQ(EntriesListed(main), 1);
    conversions.main = main;
    stepper = SetTimer(nullptr, 0, 100, &TakeNextStep);
    PostMessageW(main, WM_COMMAND, IDB_PASSWORD, 0);
  });
  window.Run(nullptr);
  KillTimer(nullptr, stepper);
  running = nullptr;

  ASSERT_EQ(conversions.step, 5) << "the steps stopped there";
  // Encrypted: the code shown opens the key header, the window lists the entry, and
  // Data holds no plain file of it, nor the password's own file.
  EXPECT_EQ(conversions.shownCode.size(), 34u) << Narrow(conversions.shownCode);
  EXPECT_TRUE(conversions.codeOpensTheHeader);
  EXPECT_EQ(conversions.listedWhenEncrypted, 1);
  EXPECT_EQ(conversions.sealedFiles.count(L"diary.dpg"), 0u);
  EXPECT_EQ(conversions.sealedFiles.count(L"Pass"), 0u);
  EXPECT_EQ(conversions.sealedFiles.count(L"Key.fvk"), 1u);
  EXPECT_EQ(conversions.sealedFiles.count(L"Key-2.fvk"), 1u);
  // Decrypted: the plain container is back, the key header gone.
  EXPECT_EQ(conversions.listedWhenPlain, 1);
  EXPECT_EQ(conversions.plainFiles.count(L"diary.dpg"), 1u);
  EXPECT_EQ(conversions.plainFiles.count(L"Key.fvk"), 0u);
}

// A restore that put back an encrypted archive of other keys: the window asks for that
// backup's password before it reads anything, then lists the restored entry; given up,
// nothing of Data is read and the user is told why.
struct RestoreOfOtherKeys {
  CFolvaneDlg* window = nullptr;
  VaultFileAccess* vault = nullptr;
  ScriptedUserInterface* ui = nullptr;
  const wchar_t* typed = nullptr;  // none: the login is cancelled
  bool loginAsked = false;
  bool done = false;
  int listed = -1;
};
RestoreOfOtherKeys* restoring = nullptr;

void CALLBACK AnswerTheRestore(HWND, UINT, UINT_PTR id, DWORD) {
  RestoreOfOtherKeys& r = *restoring;
  if (HWND login = DialogTitled("登陆")) {
    r.loginAsked = true;
    if (r.typed) SetDlgItemTextW(login, IDE_LOGIN_PASSWORD, r.typed);
    // However the login closes, its text is tried: an empty one is a wrong password,
    // whose message is cancelled to give up.
    if (!r.typed) r.ui->answers.push_back(Answer::Cancel);
    PostMessageW(login, WM_COMMAND, MAKEWPARAM(r.typed ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return;
  }
  if (r.window->Backups().Busy() || !IsWindowEnabled(r.window->Handle())) return;
  if (!r.loginAsked) return;
  KillTimer(nullptr, id);
  r.listed = static_cast<int>(SendDlgItemMessageW(r.window->Handle(), IDL_ENTRIES, LB_GETCOUNT, 0, 0));
  r.done = true;
  r.ui->answers.push_back(Answer::Yes);
  PostMessageW(r.window->Handle(), WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
}

// Data as a backup of another archive holds it: one entry sealed under other keys, whose
// header opens with "backup secret".
void WriteArchiveOfOtherKeys() {
  FileAccess& platform = SystemFileAccess();
  platform.RemoveTree(kDataFolder);
  platform.CreateFolder(kDataFolder);
  DataKeys keys;
  KeyHeader header;
  std::optional<std::string> code = NewRecoveryCode();
  ASSERT_TRUE(MakeDataKeys(keys) && code && WrapKeys(keys, "backup secret", *code, header, 1000));
  ASSERT_TRUE(WriteKeyHeaders(platform, kDataFolder, header).ok());
  VaultFileAccess sealing(platform, kDataFolder);
  NoProgress progress;
  ASSERT_TRUE(sealing.Unlock(keys, progress).ok());
  ScriptedUserInterface quiet;
  EntryPackage::OpenEntry("restored", sealing, quiet).reset();
  sealing.Lock();
}

TEST_F(MainWindowEncryption, ARestoredArchiveOfOtherKeysIsReadOnlyWithThatBackupsPassword) {
  struct Case {
    const char* why;
    const wchar_t* typed;
    bool encrypted;
    int listed;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the backup's password", L"backup secret", true, 1, {}},
      {"the login given up", nullptr, false, 0, {Cp936(app_texts::kRestoredArchiveLocked)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::ofstream("b.zip") << "a backup";
    BackupOperations operations;
    operations.check = [](const std::string&, const BackgroundJob::Progress&) {
      BackupOperations::Checked checked;
      checked.whole = true;
      checked.encrypted = true;
      return checked;
    };
    operations.restore = [](const std::string&, const BackgroundJob::Progress&) {
      WriteArchiveOfOtherKeys();
      return BackupOperations::Restored{true, "C:\\Folvane\\Data-before-restore-1", ""};
    };
    ScriptedUserInterface ui;
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui, operations);
    RestoreOfOtherKeys seen{&window, &vault, &ui, c.typed};
    restoring = &seen;
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    script.Then([](HWND main) { PostMessageW(main, WM_COMMAND, IDM_RESTORE_BACKUP, 0); });
    script.Then([&](HWND open) {
      ui.answers.push_back(Answer::Yes);
      SetTimer(nullptr, 0, 50, &AnswerTheRestore);
      SetDlgItemTextW(open, 1148, L"b.zip");
      Click(open, IDOK);
    });
    window.Run(nullptr);
    restoring = nullptr;

    ASSERT_TRUE(seen.done);
    EXPECT_EQ(vault.Encrypted() && !vault.Locked(), c.encrypted);
    EXPECT_EQ(seen.listed, c.listed);
    std::vector<std::string> told;
    for (const auto& shown : ui.shown) {
      if (shown.text == Cp936(app_texts::kRestoredArchiveLocked)) told.push_back(shown.text);
    }
    EXPECT_EQ(told, c.told);
  }
}

}  // namespace
}  // namespace folvane
