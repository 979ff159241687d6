/*
 * Sends tab-control messages to the held handle, widening code page 936 texts for the wide
 * messages.
 */
#include "framework/tab_control.h"

#include <commctrl.h>

#include "system/win32/wide_text.h"

namespace folvane {

int TabControl::AddTab(int index, const std::string& text) {
  std::wstring wide = Widen(text);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // The item points into the wide string's buffer, so that string must live until the send
  // returns.
  item.pszText = wide.data();
  return static_cast<int>(SendMessageW(window_, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item)));
}

int TabControl::Count() const { return static_cast<int>(SendMessageW(window_, TCM_GETITEMCOUNT, 0, 0)); }

int TabControl::Selection() const { return static_cast<int>(SendMessageW(window_, TCM_GETCURSEL, 0, 0)); }

// TCM_SETCURSEL answers the previously selected tab, -1 both for none and for failure.
bool TabControl::Select(int index) {
  SendMessageW(window_, TCM_SETCURSEL, index, 0);
  // False whenever the control's selection afterwards is not index, whatever the set message
  // answered.
  return Selection() == index;
}

}  // namespace folvane
