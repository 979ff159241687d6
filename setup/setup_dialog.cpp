/*
 * Runs the install dialog. It sets up the window's icons and the default target folder, lets the
 * shell's folder picker replace that folder, and on OK hands the folder to
 * InstallOverRunningProgram. It then shows the outcome's message. Only Installed closes the
 * window, so after a refusal the user can pick again. While minimised, the dialog paints its own
 * icon.
 */
#include "setup/setup_dialog.h"

#include <objbase.h>
#include <shlobj.h>

#include "framework/application.h"
#include "resources/setup_resource_ids.h"
#include "setup/install_target.h"
#include "setup/setup_texts.h"
#include "system/codepage.h"
#include "system/win32/com.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// The longest target the field hands over, in bytes.
constexpr std::size_t kTargetCapacity = 512;

// The same system metric gives both the width and the height, so the icon is square. LR_SHARED
// lets the system keep the icon, so the dialog never frees it.
HICON LoadSetupIcon(int sizeMetric) {
  int size = GetSystemMetrics(sizeMetric);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

CSetupDlg::CSetupDlg(FileAccess& files, InstallerPlatform& platform, UserInterface& ui)
    : Dialog(IDD_SETUP), files_(files), platform_(platform), ui_(ui) {}

// Returns true, unlike the uninstall dialog, which sets the focus itself and returns false.
bool CSetupDlg::OnInit() {
  SetMainWindow(Handle());
  largeIcon_ = LoadSetupIcon(SM_CXICON);
  smallIcon_ = LoadSetupIcon(SM_CXSMICON);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  SetItemText(IDE_TARGET_FOLDER, Cp936(setup_texts::kDefaultTarget));
  return true;
}

// Only a click on the change-folder button is handled; every other command returns false so that
// the base dialog still sees it.
bool CSetupDlg::OnCommand(int code, int id) {
  if (id == IDB_CHANGE_FOLDER && code == BN_CLICKED) {
    PickFolder();
    return true;
  }
  return false;
}

// The field's text is read up to kTargetCapacity bytes. An outcome with no message shows nothing.
// Any outcome other than Installed keeps the dialog open.
void CSetupDlg::OnOK() {
  InstallOutcome outcome =
      InstallOverRunningProgram(ItemText(IDE_TARGET_FOLDER, kTargetCapacity), files_, platform_, ui_);
  std::string message = MessageOf(outcome);
  if (!message.empty()) ui_.Notice(message);
  if (outcome == InstallOutcome::Installed) End(IDOK);
}

// The dialog draws only a minimised window; normal painting is left to the system by returning
// false.
bool CSetupDlg::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) {
  switch (message) {
    case WM_PAINT:
      if (!IsIconic(Handle())) return false;
      PaintMinimised();
      result = TRUE;
      return true;
    // Dragging the minimised window shows the large icon.
    case WM_QUERYDRAGICON: result = reinterpret_cast<INT_PTR>(largeIcon_); return true;
    default: return false;
  }
}

// The shell's picker wants COM on the calling thread; a choice without a file-system
// path (such as a printer) leaves the field as it was.
void CSetupDlg::PickFolder() {
  std::wstring title = Widen(Cp936(setup_texts::kPickFolderTitle));
  BROWSEINFOW browse{};
  browse.lpszTitle = title.c_str();
  wchar_t path[MAX_PATH] = {};
  bool hasPath = false;
  {
    // The inner block keeps the COM apartment for just the picker and the freeing of its item
    // list; the field is set after it ends.
    ComApartment com(ComThreading::SingleThreaded);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    // SHGetPathFromIDListW fails for a choice with no file-system path, so hasPath stays false.
    hasPath = chosen && SHGetPathFromIDListW(chosen, path);
    if (chosen) CoTaskMemFree(chosen);
  }
  // The picked path goes through ProgramFolderInPicked before it fills the field.
  if (hasPath) SetItemText(IDE_TARGET_FOLDER, ProgramFolderInPicked(Narrow(path)));
}

void CSetupDlg::PaintMinimised() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(Handle(), &client);
  // Centres the icon: a client width of 36 and an icon width of 32 give x = (36 - 32 + 1) / 2 = 2.
  int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, largeIcon_);
  EndPaint(Handle(), &paint);
}

}  // namespace folvane
