#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The menu that the right mouse button, the menu key or Shift+F10 opens over a control.
namespace folvane {

// One command of the menu: its id, its text in code page 936, and whether it can be
// chosen now (greyed when not).
struct MenuCommand {
  int id;
  std::string text;
  bool enabled;
};

// Where WM_CONTEXTMENU asks for the menu, in screen coordinates. The keyboard gives no
// point (lParam -1): the menu then opens under the left end of `item` (client
// coordinates of the control), or at the control's corner when the rectangle is empty.
POINT ContextMenuPoint(HWND control, LPARAM lParam, const RECT& item);

// Shows the commands at the point; the chosen one reaches the owner as a WM_COMMAND
// from a menu, as any menu's command does.
void ShowContextMenu(HWND owner, POINT at, const std::vector<MenuCommand>& commands);

}  // namespace folvane
