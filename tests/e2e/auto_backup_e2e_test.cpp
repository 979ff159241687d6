#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

// The daily backup as a person sets it up: the box ticked in the backup's dialog, and
// from then on a backup of its own in that folder while the user is away; a folder that
// has gone is told at the next start. The settings file asks for one second of absence,
// so that the test does not wait two minutes.
namespace folvane::e2e {
namespace {

const std::wstring kBackupDone = Wide("备份已完成。");
const std::wstring kFailedBefore = Wide("上次自动备份没有完成：");

std::vector<std::wstring> AutomaticBackupsIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::wstring name = item.path().filename().wstring();
    if (name.ends_with(Wide("-自动.zip"))) names.push_back(name);
  }
  return names;
}

HWND WaitForMessageStarting(DWORD processId, const std::wstring& start, Duration timeout = 60s) {
  return WaitForWindow(
      processId, [&](HWND window) { return ClassOf(window) == L"#32770" && MessageBoxText(window).starts_with(start); },
      timeout);
}

std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

TEST(AutoBackup, TheTickedFolderGetsADailyBackupAndAGoneFolderIsToldAtTheNextStart) {
  ScratchProgramFolder folder(L"auto-backup");
  const std::filesystem::path backups = folder.Path() / L"backups";
  std::filesystem::create_directories(backups);
  std::filesystem::create_directories(folder.Data());
  WriteBytes(folder.Path() / L"Settings.txt", "AutoBackup.AwaySeconds=1\r\n");
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    PostMessageW(session.Main(), WM_COMMAND, IDM_BACKUP_ALL, 0);
    HWND options = WaitForDialogTitled(session.Id(), Wide("备份全部资料"));
    ASSERT_NE(options, nullptr);
    SendMessageW(GetDlgItem(options, IDC_BACKUP_DAILY), BM_CLICK, 0, 0);
    Press(options, IDOK);
    HWND save = WaitForFileDialog(session.Id());
    ASSERT_NE(save, nullptr);
    ChooseInFileDialog(save, (backups / L"mine.zip").wstring());
    HWND done = WaitForMessageStarting(session.Id(), kBackupDone);
    ASSERT_NE(done, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
    Press(done, IDOK);
    session.Settle();

    ASSERT_TRUE(WaitUntil([&] { return !AutomaticBackupsIn(backups).empty(); }, 60s))
        << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_EQ(AutomaticBackupsIn(backups).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(backups / L"mine.zip")) << "the user's own backup stays";
    // The run is recorded once it has ended, after its file is in place.
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadBytes(folder.Path() / L"Settings.txt").find("AutoBackup.LastRun=") != std::string::npos; },
        30s));
    const std::string settings = ReadBytes(folder.Path() / L"Settings.txt");
    EXPECT_NE(settings.find("AutoBackup.Folder="), std::string::npos) << settings;
    EXPECT_NE(settings.find("AutoBackup.LastRun="), std::string::npos) << settings;
    ASSERT_TRUE(CloseAndQuit(session.Id(), session.Main()));
  }

  // The folder goes, and the last run is forgotten so that one is due at once. The
  // file spells a backslash twice.
  std::filesystem::remove_all(backups);
  std::string spelled;
  for (char c : Cp936(backups.wstring())) spelled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  WriteBytes(folder.Path() / L"Settings.txt", "AutoBackup.AwaySeconds=1\r\nAutoBackup.Folder=" + spelled + "\r\n");
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadBytes(folder.Path() / L"Settings.txt").find("AutoBackup.Failure=") != std::string::npos; },
        60s));
    EXPECT_TRUE(AutomaticBackupsIn(backups).empty());
    ASSERT_TRUE(CloseAndQuit(session.Id(), session.Main()));
  }
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    HWND told = WaitForMessageStarting(session.Id(), kFailedBefore);
    ASSERT_NE(told, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_NE(MessageBoxText(told).find(L"backups"), std::wstring::npos) << Utf8(MessageBoxText(told));
    Press(told, IDOK);
  }
}

}  // namespace
}  // namespace folvane::e2e
