#include "framework/context_menu.h"

#include <windowsx.h>

#include "system/win32/wide_text.h"

namespace folvane {

POINT ContextMenuPoint(HWND control, LPARAM lParam, const RECT& item) {
  if (lParam != -1) return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT corner{0, 0};
  if (!IsRectEmpty(&item)) corner = POINT{item.left, item.bottom};
  ClientToScreen(control, &corner);
  return corner;
}

// The owner comes to the foreground first, or the menu would not close when the user
// clicks elsewhere.
void ShowContextMenu(HWND owner, POINT at, const std::vector<MenuCommand>& commands) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const MenuCommand& command : commands) {
    AppendMenuW(menu, MF_STRING | (command.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(command.id),
                Widen(command.text).c_str());
  }
  SetForegroundWindow(owner);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  DestroyMenu(menu);
}

}  // namespace folvane
