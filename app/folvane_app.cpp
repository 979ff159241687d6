#include "app/folvane_app.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/start_dialog.h"
#include "backup/backup.h"
#include "catalogue/interrupted_recycling.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "framework/progress_window.h"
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

namespace folvane {

// What the scan of Data for files made elsewhere came to.
struct TakeOverScan {
  std::optional<OwnStamps> stamps;
  std::vector<DataFile> found;  // paths relative to the program folder, as the readers open them
};

namespace {

// Reading the stamps of 50,000 containers takes seconds under Wine, so the scan runs on
// a thread of its own while the splash and the login show. It only reads; the question
// and every write wait for the password. A container put back by the repair of an
// interrupted delete after the scan is offered where it opens, and at the next start.
class BackgroundTakeOverScan {
 public:
  explicit BackgroundTakeOverScan(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~BackgroundTakeOverScan() {
    stop_.stop = true;
    thread_.join();
  }
  BackgroundTakeOverScan(const BackgroundTakeOverScan&) = delete;
  BackgroundTakeOverScan& operator=(const BackgroundTakeOverScan&) = delete;

  TakeOverScan Wait() { return result_.get_future().get(); }

 private:
  struct StopFlag final : Progress {
    std::atomic<bool> stop = false;
    void Advance(std::uint64_t, std::uint64_t) override {}
    bool Cancelled() override { return stop; }
  };

  // Which disks are this machine's is asked in the background; it usually answers within
  // a second. Until it has, nothing can be told local, and a guess would offer to take
  // over the user's own files: when it has not answered in time, the question waits for
  // the next start.
  void Run() {
    TakeOverScan scan{OwnStampsOf(WaitForMachine(kFirstAnswerWait)), {}};
    if (scan.stamps) scan.found = FindForeignFiles(SystemFileAccess(), dataFolder_, *scan.stamps, stop_);
    for (DataFile& file : scan.found) file.path = kDataFolder + file.path.substr(dataFolder_.size());
    result_.set_value(std::move(scan));
  }

  std::string dataFolder_;
  StopFlag stop_;
  std::promise<TakeOverScan> result_;
  std::thread thread_;
};

}  // namespace

bool CFolvaneApp::InitInstance() {
  if (BringRunningInstanceForward()) return false;
  BackgroundTakeOverScan takeOverScan(FolderOfProgramFile(Narrow(ProgramFilePath())) + "\\" + kDataFolder);

  Start splash;
  splash.Run(nullptr);

  FileAccess& platform = SystemFileAccess();
  SetProgramFolder(FolderOfProgramFile(Narrow(ProgramFilePath())));
  platform.SetWorkingDirectory(ProgramFolder());
  vault_ = std::make_unique<VaultFileAccess>(platform, kDataFolder);
  FileAccess& fileSystem = *vault_;

  MessageBoxInterface ui;
  if (!RunLoginGate(fileSystem, ui).proceed) return false;

  fileSystem.CreateFolder(kDataFolder);
  // A restore checked and written beside Data but never put in place: the program ended
  // before the question was answered.
  DiscardPreparedRestore(fileSystem, kDataFolder);
  // Before anything lists Data: an entry whose delete did not finish is back in it.
  RepairInterruptedRecycling(fileSystem, ui);
  // After the password, which proves the owner, and after the repair, which reads no
  // container but may leave one file under two names: a take-over before it would give
  // the container a new file and leave its second name behind as another one. Before
  // the main window reads the notebook and the entries and offers the copies left in
  // Tmp, which are saved into containers that must open.
  OfferTakeOverAtStart(fileSystem, ui, takeOverScan.Wait());

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // Restart support of the kind "restart only": the system may start the program again
  // after an update or a crash.
  RegisterApplicationRestart(nullptr, 0);

  CFolvaneDlg mainWindow(*vault_, ui);
  mainWindow.Run(nullptr);
  SetMainWindow(nullptr);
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
