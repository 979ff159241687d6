#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/archive_encryption.h"
#include "app/auto_backup.h"
#include "app/auto_lock.h"
#include "app/backup_commands.h"
#include "app/preview_frame.h"
#include "app/tray_icon.h"
#include "catalogue/archive_commands.h"
#include "catalogue/owner_list_box.h"
#include "framework/dialog.h"
#include "framework/list_view.h"
#include "framework/progress_window.h"
#include "framework/tooltip.h"
#include "framework/ui_tasks.h"
#include "history/version_store.h"
#include "imaging/picture.h"
#include "notebook/notebook.h"
#include "system/file_access.h"
#include "system/user_interface.h"
#include "vault/vault_file_access.h"

namespace folvane {

class AddresList;
class Information;
class NoteEventList;

// The program's one main window: search box and entries list on the left, the file
// list of the current entry in the middle, the preview frame and the command buttons
// on the right. It runs modally for the whole life of the program. The archive's state
// and commands live in ArchiveCommands, the notebook's in Notebook; the window turns
// messages into their calls and serves them as their view. It keeps an icon in the
// notification area for as long as it exists, so that the reminders go on while it is
// hidden.
class CFolvaneDlg final : public Dialog,
                          private ArchiveView,
                          private ReminderView,
                          private BackupView,
                          private AutoBackupView {
 public:
  // vault: the program's files, through which every reader and writer of Data goes; the
  // window locks and unlocks it and converts the archive under it.
  CFolvaneDlg(VaultFileAccess& vault, UserInterface& ui);
  // With the backup's model in the given operations' place, for the tests.
  CFolvaneDlg(VaultFileAccess& vault, UserInterface& ui, BackupOperations backups);
  ~CFolvaneDlg() override;

  // Window timers.
  static constexpr UINT_PTR kReminderTimer = 1;
  static constexpr UINT_PTR kBlinkTimer = 2;
  static constexpr UINT_PTR kStartShowTimer = 10;
  // The progress window of the whole archive's commands shows only once the work has
  // taken this long: a short job shows no window that flashes and is gone.
  static constexpr UINT_PTR kProgressShowTimer = 11;
  static constexpr UINT kProgressShowDelay = 400;
  // The daily backup looks every minute whether it is due (more often when the user
  // need be away for less), and runs once the user has been away long enough.
  static constexpr UINT_PTR kAutoBackupTimer = 12;
  static constexpr UINT kAutoBackupPeriod = 60 * 1000;
  // While a lock waits for the windows over the main window to close, one at a time.
  static constexpr UINT_PTR kLockTimer = 13;
  static constexpr UINT kLockStep = 100;
  // The code of the icon's callback message by which the program asks itself for a
  // reminder scan.
  static constexpr UINT kTrayScanRequest = 520;
  // Posted to itself: the file list has told of its changed rows.
  static constexpr UINT kPreviewRowMessage = WM_APP + 2;
  // Posted to itself: the window was to be shown while locked; the login comes first.
  static constexpr UINT kUnlockMessage = WM_APP + 3;

  // The keys of an encrypted archive, from the login: the archive is unlocked with them
  // again once a restore has put a Data of the same keys in place. Wiped with the window
  // and at the lock, taken again at the unlock.
  void KeepKeys(const DataKeys& keys) { keys_ = keys; }

  ArchiveCommands& Archive() { return archive_; }
  const BackupCommands& Backups() const { return backup_; }
  const AutoBackup& DailyBackup() const { return autoBackup_; }
  const TrayIcon& Tray() const { return trayIcon_; }
  // Whether a lock has been asked for and waits for windows to close.
  bool LockPending() const { return lockPending_; }

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int width, int height) override;
  void OnDpiChanged(int previousDpi, const RECT& suggested) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool PreTranslateMessage(MSG& message) override;
  void OnCancel() override;

 private:
  // OnMessage by concern: the owner-drawn controls and the minimised window; the
  // machine's sleep; the end of the Windows session; the window's own and the shell's.
  bool OnDrawingMessage(UINT message, LPARAM lParam, INT_PTR& result);
  bool OnPowerMessage(UINT message, WPARAM wParam, INT_PTR& result);
  bool OnSessionEndMessage(UINT message, WPARAM wParam, INT_PTR& result);
  bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
  void CreateEntriesList();
  void SetUpFileList();
  // The context menus of the file list and the entries list; false for another control.
  bool OnContextMenu(HWND control, LPARAM at);
  void PlaceWindow();
  // The layout of a size change, for the present client size.
  void LayOutAgain();
  void UpdateTipTexts();
  // Files dropped onto the window or one of its controls.
  void OnDropFiles(HDROP drop);
  void ShowInstructions();
  // The password dialog, and the conversion it asks for (main_window_encryption.cpp).
  void RunPasswordDialog();
  void ConvertArchiveNow(EncryptionChange change, std::string_view password);
  // Before a conversion: a backup that runs has ended, the open entry is saved and closed,
  // the address book and the notebook are closed and the events written; false when
  // one of them cannot now (it has said why).
  bool ReadyForConversion(Progress& waiting);
  // After a restore: the vault reads the Data that is there now.
  void UnlockRestoredArchive();
  // What was let go of Data, read again: the entries, the notebook.
  void ReadListsAgain();
  void OpenAddressBook();
  void ShowAtStart();
  void OpenNotebook();
  // The open dialog that was asked for again comes to the front.
  void BringForward(const Dialog& dialog);

  // The preview frame (main_window_preview.cpp).
  void SetUpPreviewFrame();
  void AskForPreview();
  void PreviewSelectedRow();
  // Once the layout of a new DPI is done.
  void AskForPreviewAgain();

  // The notification icon and background mode (main_window_tray.cpp).
  void AddTrayIcon();
  void OnTrayCallback(UINT identifier, UINT code);
  void ShowTrayMenu(HMENU menu);
  void ShowMainWindow();
  void ExitCompletely();
  void ExitAfterQuestion();
  // Ends the program without touching Tmp or the open entry, also from inside the
  // start-up's agreement.
  void EndLeavingTmp();
  void OnSessionEnd();
  void OnTaskbarCreated();

  // The lock of an encrypted archive (main_window_lock.cpp).
  enum class LockReason { User, Auto };
  void Lock(LockReason reason);
  void LockIfAskedMeanwhile();
  void OnLockTimer();
  // Closes the innermost window over the main window as its Cancel would; false once
  // none is left. A reminder's popup and a question that has no Cancel wait for the
  // user: the lock follows their answer.
  bool CloseAWindowForLock();
  void FinishLock();
  // 显示主界面 or a double click while locked: the login, then the window.
  void UnlockAndShow();
  // The login again; true once the archive is unlocked and its lists read.
  bool Unlock();
  // At each reminder tick: the auto-lock's count, and while locked the reminders that
  // fell due, told with a question that leads to the login.
  void OnLockTick(ScanTrigger trigger);
  void AskForLockedReminders(ScanTrigger trigger);
  bool OnLockMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
  void ReadAutoLockSetting();
  // While locked, a command that touches Data unlocks first: true when it may not run.
  bool RefusedWhileLocked(int id);
  void StartSessionNotifications();
  void StopSessionNotifications();

  // The whole archive's commands, also in the system menu (main_window_backup.cpp).
  void AddArchiveCommandsToSystemMenu();
  bool OnSystemCommand(WPARAM command);
  // While a restore replaces Data, nothing else may touch it: true, with the message,
  // for a command that would.
  bool RefusedWhileRestoring(int id);
  // A window of this program over the main window other than the address book and the
  // notebook, which a restore closes itself.
  bool AnotherWindowOpen() const;

  // BackupView
  std::optional<BackupTarget> ChooseBackupTarget(const std::string& defaultName) override;
  std::optional<std::string> ChooseBackupToRestore() override;
  void OpenProgress(const std::string& text, bool cancellable, bool blocking) override;
  void ShowProgress(std::uint64_t done, std::uint64_t total) override;
  void CloseProgress() override;
  bool LetGoOfData() override;
  void ReadDataAgain() override;
  void ShowVerification(const std::string& summary, const std::vector<DamagedFile>& damaged) override;

  // AutoBackupView, and the timer's look whether the user is away and nothing else runs.
  void ShowBackupBalloon(const std::string& text) override;
  void OnAutoBackupTimer();

  // ReminderView
  void PlayReminderSound() override;
  ReminderAnswer ShowNoteInfo(const std::string& name, const std::string& content) override;
  void SetTrayTooltip(const std::string& text) override;
  void ClearTrayBalloon() override;
  void ModifyTrayIcon(TrayRecord record) override;
  void ShowMissedReminders(const std::vector<MissedReminder>& missed) override;
  // The local time of a file's last write, through the time zone's rules of that date.
  static std::optional<LocalTime> LocalTimeOfFile(FileTime time);

  // The search box's text changed: by the user, not by ShowSearchText.
  void OnSearchChanged();

  // ArchiveView
  void ShowSearchText(const std::string& text) override;
  void ShowEntries(const std::vector<std::string>& names, int selected) override;
  void SelectEntryRow(int row) override;
  void ShowFiles(const std::vector<FileRow>& rows) override;
  void SetProgressRange(int count) override;
  void SetProgress(int position) override;
  void ShowPreview(std::optional<Picture> frame) override;
  std::optional<std::string> AskEntryName(const std::string& caption) override;
  FilesToImport ChooseFilesToImport() override;
  std::optional<std::string> ChooseSavePath(const std::string& initialName,
                                            const std::string& defaultExtension) override;
  void OpenWithAssociatedApplication(const std::string& path) override;
  std::vector<CopyChoice> ChooseForLeftCopies(const std::vector<LeftCopy>& copies) override;
  void ShowVersionHistory(VersionHistory& history) override;

  VaultFileAccess& vault_;
  std::optional<DataKeys> keys_;
  // While the archive is converted under the window, which is disabled and pumps the
  // progress window's messages.
  bool converting_ = false;
  bool lockAfterConversion_ = false;
  FileAccess& files_;
  UserInterface& ui_;
  HICON icon_ = nullptr;
  COwnerListBox entries_;
  ListView fileList_;
  Tooltip tooltip_;
  std::wstring entriesTip_;
  std::wstring filesTip_;
  // While the presenter puts a text into the search box: the change is its own.
  bool showingSearchText_ = false;
  // What other threads hand to this window's thread: the preview's decoded pictures.
  // Before the archive, whose loader posts to it.
  UiTaskQueue tasks_;
  // The earlier versions of the entries' files; before the archive, whose saves feed it.
  VersionStore versions_{files_, ui_, SystemClock()};
  ArchiveCommands archive_;
  // The address book and the notebook while they run, one of each: a second copy of
  // either would work on what the first one holds and overwrite it when it closes.
  AddresList* addressBook_ = nullptr;
  NoteEventList* notebookDialog_ = nullptr;
  // The window is found by its title (by Setup, which asks it to quit) from before the
  // agreement, but the copies left in Tmp are known only once they have been offered.
  // Until then a quit leaves Tmp alone: a copy there may hold the user's only edits.
  bool startingUp_ = true;
  Information* agreement_ = nullptr;
  PreviewFrame preview_;
  // Whether the message that asks for the selected row's picture is on its way.
  bool previewRowPosted_ = false;
  TrayIcon trayIcon_;
  bool trayIconAdded_ = false;
  // Sent to every top-level window when the shell (re)starts: its icons are gone then.
  UINT taskbarCreatedMessage_ = 0;
  // Loaded when the window is set up, saved when it goes.
  Notebook notebook_{files_, ui_, SystemClock(), *this};
  // A restore closed the notebook's dialog and did its closing steps: the dialog's own
  // end must not save the events over the restored ones.
  bool notebookLetGo_ = false;
  ProgressWindow progress_;
  // What the progress window is to show once it opens.
  struct ProgressShown {
    bool pending = false;
    std::string text;
    bool cancellable = false;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  } progressShown_;
  void OpenProgressNow();
  // The progress window of a restore keeps the user from the main window.
  bool progressBlocks_ = false;
  bool backupWithVersions_ = false;
  AutoLockTimer autoLock_;
  bool lockPending_ = false;
  bool unlocking_ = false;
  bool sessionNotifications_ = false;
  // The keys that the lock put away: the unlock takes only a header of the same keys.
  std::optional<KeyId> lockedKeyId_;
  // While locked: the reminders that the last question told of; it asks again only
  // when more fall due, or when the icon is clicked.
  int lockedRemindersTold_ = 0;
  // Before the commands whose job it starts: their thread ends before it goes.
  AutoBackup autoBackup_;
  // Last: its thread ends before anything it reports to goes.
  BackupCommands backup_;
};

}  // namespace folvane
