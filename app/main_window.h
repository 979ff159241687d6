#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/main_window_model.h"
#include "catalogue/owner_list_box.h"
#include "framework/dialog.h"
#include "framework/list_view.h"
#include "framework/tooltip.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The title by which a second start finds the running program.
inline constexpr wchar_t kMainWindowTitle[] = L"Vantrelle";

// The program's one main window: search box and entries list on the left, the file
// list of the current entry in the middle, the preview frame and the command buttons
// on the right. It runs modally for the whole life of the program. The archive's state
// and commands live in MainWindowModel; the window turns messages into its calls and
// serves it as its view.
class CFolvaneDlg final : public Dialog, private MainWindowView {
 public:
  CFolvaneDlg(FileAccess& files, UserInterface& ui);
  ~CFolvaneDlg() override;

  // Window timers.
  static constexpr UINT_PTR kReminderTimer = 1;
  static constexpr UINT_PTR kBlinkTimer = 2;
  static constexpr UINT_PTR kStartShowTimer = 10;

  MainWindowModel& Model() { return model_; }

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int width, int height) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool PreTranslateMessage(MSG& message) override;

 private:
  void CreateEntriesList();
  void SetUpFileList();
  void PlaceWindow();
  void UpdateTipTexts();
  void ShowInstructions();
  void ChangePassword();
  void OpenAddressBook();
  void ShowAtStart();

  // Commands whose subsystems are not built yet: they do nothing until then.
  void ShowPreview() {}
  void OpenNotebook() {}
  void ShowMainWindow() {}
  void ExitCompletely() {}
  void ExitAfterQuestion() {}

  // MainWindowView
  std::string SearchText() override;
  void SetSearchText(const std::string& text) override;
  void ShowEntries(const std::vector<std::string>& names) override;
  int EntryCount() override;
  std::string EntryText(int index) override;
  int SelectedEntry() override;
  void SelectEntryItem(int index) override;
  void ClearFiles() override;
  void AddFileRow(const FileRow& row) override;
  std::vector<std::string> SelectedFileNames() override;
  void SetProgressRange(int count) override;
  void SetProgress(int position) override;
  void ClearPreview() override;
  std::optional<std::string> AskEntryName(const std::string& caption) override;
  std::vector<std::string> ChooseFilesToImport() override;
  std::optional<std::string> ChooseSavePath(const std::string& initialName) override;
  void OpenWithAssociatedApplication(const std::string& path) override;

  UserInterface& ui_;
  HICON icon_ = nullptr;
  COwnerListBox entries_;
  ListView files_;
  Tooltip tooltip_;
  std::wstring entriesTip_;
  std::wstring filesTip_;
  MainWindowModel model_;
};

}  // namespace folvane
