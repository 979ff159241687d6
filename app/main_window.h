#pragma once

#include <string>

#include "framework/dialog.h"

namespace folvane {

// The title by which a second start finds the running program.
inline constexpr wchar_t kMainWindowTitle[] = L"Vantrelle";

// The program's one main window: search box and entries list on the left, the file
// list of the current entry in the middle, the preview frame and the command buttons
// on the right. It runs modally for the whole life of the program.
class CFolvaneDlg final : public Dialog {
 public:
  CFolvaneDlg();
  ~CFolvaneDlg() override;

  // Window timers.
  static constexpr UINT_PTR kReminderTimer = 1;
  static constexpr UINT_PTR kBlinkTimer = 2;
  static constexpr UINT_PTR kStartShowTimer = 10;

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
  void CreateTooltip();
  void AddTool(HWND control);
  void SetUpFileList();
  void PlaceWindow();
  void UpdateTipTexts();
  void SetTipText(HWND control, std::wstring& shown, const std::wstring& text);
  void ShowInstructions();
  void ChangePassword();
  void ShowAtStart();

  // Commands whose subsystems are not built yet: they do nothing until then.
  void FilterEntries() {}
  void NewEntry() {}
  void RenameEntry() {}
  void DeleteEntry() {}
  void SelectEntry() {}
  void ImportFiles() {}
  void RemoveFiles() {}
  void ExportFile() {}
  void ExportEntry() {}
  void SaveFileChanges() {}
  void OpenStoredFile() {}
  void ShowPreview() {}
  void ShowStatistics() {}
  void OpenAddressBook() {}
  void OpenNotebook() {}
  void ShowMainWindow() {}
  void ExitCompletely() {}
  void ExitAfterQuestion() {}

  HICON icon_ = nullptr;
  HWND entriesList_ = nullptr;
  HWND tooltip_ = nullptr;
  std::wstring entriesTip_;
  std::wstring filesTip_;
};

}  // namespace folvane
