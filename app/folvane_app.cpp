#include "app/folvane_app.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "app/start_dialog.h"
#include "backup/backup.h"
#include "catalogue/interrupted_recycling.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "framework/progress_window.h"
#include "password/archive_keys.h"
#include "password/pass_word_dialog.h"
#include "resources/product_identity.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "takeover/data_takeover.h"
#include "takeover/takeover_texts.h"
#include "vault/conversion.h"
#include "vault/key_header.h"

namespace folvane {

// What the scan of Data for files made elsewhere came to.
struct TakeOverScan {
  std::optional<OwnStamps> stamps;
  std::vector<DataFile> found;  // paths relative to the program folder, as the readers open them
};

namespace {

// Reading the stamps of 50,000 containers takes seconds under Wine, so the scan runs on
// a thread of its own. It only reads; the question and every write wait for the
// password. A plain archive is scanned while the splash and the login show; an encrypted
// one only once it is unlocked, through the vault, which opens and authenticates each
// container's first chunk. A container put back by the repair of an interrupted delete
// after the scan is offered where it opens, and at the next start.
class BackgroundTakeOverScan {
 public:
  BackgroundTakeOverScan(FileAccess& files, std::string dataFolder)
      : files_(files), dataFolder_(std::move(dataFolder)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~BackgroundTakeOverScan() {
    stop_.stop = true;
    thread_.join();
  }
  BackgroundTakeOverScan(const BackgroundTakeOverScan&) = delete;
  BackgroundTakeOverScan& operator=(const BackgroundTakeOverScan&) = delete;

  TakeOverScan Wait() { return result_.get_future().get(); }

  // The same, with a progress window over the wait once it takes longer than a second,
  // which keeps the program's windows drawing meanwhile.
  TakeOverScan WaitShowing(Progress& progress) {
    std::future<TakeOverScan> result = result_.get_future();
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      progress.Advance(stop_.done, std::max<std::uint64_t>(stop_.total, 1));
    }
    progress.Finished();
    return result.get();
  }

 private:
  struct StopFlag final : Progress {
    std::atomic<bool> stop = false;
    std::atomic<std::uint64_t> done = 0;
    std::atomic<std::uint64_t> total = 0;
    void Advance(std::uint64_t now, std::uint64_t all) override {
      done = now;
      total = all;
    }
    bool Cancelled() override { return stop; }
  };

  // Which disks are this machine's is asked in the background; it usually answers within
  // a second. Until it has, nothing can be told local, and a guess would offer to take
  // over the user's own files: when it has not answered in time, the question waits for
  // the next start.
  void Run() {
    TakeOverScan scan{OwnStampsOf(WaitForMachine(kFirstAnswerWait)), {}};
    if (scan.stamps) scan.found = FindForeignFiles(files_, dataFolder_, *scan.stamps, stop_);
    for (DataFile& file : scan.found) file.path = kDataFolder + file.path.substr(dataFolder_.size());
    result_.set_value(std::move(scan));
  }

  FileAccess& files_;
  std::string dataFolder_;
  StopFlag stop_;
  std::promise<TakeOverScan> result_;
  std::thread thread_;
};

}  // namespace

bool CFolvaneApp::InitInstance() {
  if (BringRunningInstanceForward()) return false;
  // Before the first progress window: the unlock and the take-over may show one.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  FileAccess& platform = SystemFileAccess();
  SetProgramFolder(FolderOfProgramFile(Narrow(ProgramFilePath())));
  platform.SetWorkingDirectory(ProgramFolder());
  // Before anything reads Data, the scan included: a conversion cut off half-way is
  // rolled back or completed, so that Data is either the old archive or the new one.
  FinishInterruptedConversion(platform, kDataFolder);
  const std::string dataPath = ProgramFolder() + "\\" + kDataFolder;
  std::optional<BackgroundTakeOverScan> takeOverScan;
  if (!IsEncryptedArchive(platform, kDataFolder)) takeOverScan.emplace(platform, dataPath);

  Start splash;
  splash.Run(nullptr);

  MessageBoxInterface ui;
  // The password, or the recovery code and a new password; the keys of an encrypted archive.
  LoginResult login = RunLoginGate(platform, ui);
  if (!login.proceed) return false;
  vault_ = std::make_unique<VaultFileAccess>(platform, kDataFolder);
  FileAccess& fileSystem = *vault_;

  platform.CreateFolder(kDataFolder);
  // A restore checked and written beside Data but never put in place: the program ended
  // before the question was answered.
  DiscardPreparedRestore(platform, kDataFolder);
  if (login.keys) {
    if (!UnlockAtStart(*vault_, *login.keys, ui)) return false;
    // Containers exported and copied back by hand: the readers see them through the
    // vault only once they are sealed in.
    TakeInPlainFiles(*vault_, platform, kDataFolder);
    takeOverScan.emplace(*vault_, dataPath);
  }
  if (!takeOverScan) takeOverScan.emplace(platform, dataPath);
  // Before anything lists Data: an entry whose delete did not finish is back in it.
  RepairInterruptedRecycling(fileSystem, ui);
  // After the password, which proves the owner, and after the repair, which reads no
  // container but may leave one file under two names: a take-over before it would give
  // the container a new file and leave its second name behind as another one. Before
  // the main window reads the notebook and the entries and offers the copies left in
  // Tmp, which are saved into containers that must open.
  TakeOverScan scan;
  if (login.keys) {
    DelayedProgressWindow progress(nullptr, Cp936(app_texts::kPleaseWait), Cp936(app_texts::kOpeningArchive), false);
    scan = takeOverScan->WaitShowing(progress);
  } else {
    scan = takeOverScan->Wait();
  }
  takeOverScan.reset();
  OfferTakeOverAtStart(fileSystem, ui, scan);

  // Restart support of the kind "restart only": the system may start the program again
  // after an update or a crash.
  RegisterApplicationRestart(nullptr, 0);

  CFolvaneDlg mainWindow(*vault_, ui);
  if (login.keys) mainWindow.KeepKeys(*login.keys);
  mainWindow.Run(nullptr);
  SetMainWindow(nullptr);
  return false;
}

// Reading the names of 50,000 sealed files takes a while: a progress window shows once
// it has taken a second. A vault that cannot be unlocked ends the program with the
// reason; nothing has been touched.
bool CFolvaneApp::UnlockAtStart(VaultFileAccess& vault, const DataKeys& keys, UserInterface& ui) {
  DelayedProgressWindow progress(nullptr, Cp936(app_texts::kPleaseWait), Cp936(app_texts::kOpeningArchive), false);
  FileStatus unlocked = vault.Unlock(keys, progress);
  progress.Finished();
  if (unlocked.ok()) return true;
  ui.Notice(Cp936(app_texts::kArchiveNotOpened) + "\r\n" + vault.platform().ErrorMessage(unlocked.error()));
  return false;
}

// On Yes the files are restamped on this thread, with a progress window once it takes
// longer than a second.
void CFolvaneApp::OfferTakeOverAtStart(FileAccess& files, UserInterface& ui, const TakeOverScan& scan) {
  if (scan.found.empty()) return;
  DelayedProgressWindow progress(nullptr, Cp936(takeover_texts::kProgressCaption),
                                 Cp936(takeover_texts::kProgressLabel), false);
  OfferTakeOverOf(files, ui, scan.found, scan.stamps->written, progress);
}

// A running program is found by its main window's title, hidden windows included; it is
// brought forward with whatever dialog it shows, and this process ends silently.
bool CFolvaneApp::BringRunningInstanceForward() {
  HWND running = FindWindowW(nullptr, product::kMainWindowTitle);
  if (!running) return false;
  HWND popup = GetLastActivePopup(running);
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  ShowWindow(running, SW_SHOWNORMAL);
  SetForegroundWindow(popup);
  return true;
}

}  // namespace folvane
