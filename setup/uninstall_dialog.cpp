/*
 * Runs the uninstall dialog. It shows the folder that goes and passes the data check box to
 * Uninstall. A Declined answer keeps the window open; any other outcome closes it and is kept for
 * Outcome().
 */
#include "setup/uninstall_dialog.h"

#include <utility>

#include "framework/application.h"
#include "framework/window_icon.h"
#include "resources/setup_resource_ids.h"

namespace folvane {

CUninstallDlg::CUninstallDlg(std::string programFolder, FileAccess& files, InstallerPlatform& platform,
                             UserInterface& ui)
    : Dialog(IDD_UNINSTALL), programFolder_(std::move(programFolder)), files_(files), platform_(platform), ui_(ui) {}

// Returns false because the focus has already been placed on the OK button above.
bool CUninstallDlg::OnInit() {
  SetMainWindow(Handle());
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadSharedIcon(IDI_SETUP, SM_CXSMICON)));
  SetItemText(IDT_UNINSTALL_FOLDER, programFolder_);
  // The focus starts on the default button, not on the check box before it.
  SetFocus(Item(IDOK));
  return false;
}

// The request is not silent, so the data question and every message can be shown.
void CUninstallDlg::OnOK() {
  UninstallRequest request{programFolder_, IsItemChecked(IDC_REMOVE_DATA)};
  outcome_ = Uninstall(request, files_, platform_, ui_);
  if (outcome_ == UninstallOutcome::Declined) return;
  // Every failure except Declined closes the window with IDABORT.
  End(outcome_ == UninstallOutcome::Uninstalled ? IDOK : IDABORT);
}

}  // namespace folvane
