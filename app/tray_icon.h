#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>

#include "notebook/reminders.h"

namespace folvane {

// The notification-area icon of a window, as three records of the shell: Base adds and
// removes the icon and alone carries the balloon, so the balloon shows once, when the
// icon is added; Lit and Dark are the two halves of a blink and carry the tooltip of
// the due events. Failures of the shell are not reported: the program goes on without
// an icon.
class TrayIcon {
 public:
  // The icon's identifier is the number of its menu resource.
  static constexpr UINT kIdentifier = 132;
  static constexpr UINT kCallbackMessage = WM_USER + 100;
  // Bytes of code page 936 text, without the terminating zero. The tooltip's limit is
  // the reminders' kTrayTooltipBytes, which they fill up to.
  static constexpr std::size_t kBalloonTextBytes = 255;
  static constexpr std::size_t kBalloonTitleBytes = 63;

  // Hands a record to the notification area; a test puts a recorder in the shell's place.
  using NotifyShell = std::function<BOOL(DWORD message, NOTIFYICONDATAW* record)>;
  explicit TrayIcon(NotifyShell notify = Shell_NotifyIconW);

  // Fills the three records for the owner window, with the icon shown when lit.
  void Fill(HWND owner, HICON icon);
  bool Add();
  bool Remove();
  bool Modify(TrayRecord record);

  // The tooltip of Lit and Dark, cut to its byte limit where a whole character ends.
  void SetTooltip(const std::string& cp936);
  void ClearBalloon();
  // A balloon of its own now, with the warning's sign, over the icon that is there.
  bool ShowWarning(const std::string& titleCp936, const std::string& textCp936);

  const NOTIFYICONDATAW& Record(TrayRecord record) const;

 private:
  NOTIFYICONDATAW& RecordFor(TrayRecord record);

  NotifyShell notify_;
  NOTIFYICONDATAW base_{};
  NOTIFYICONDATAW lit_{};
  NOTIFYICONDATAW dark_{};
};

}  // namespace folvane
