/*
 * Loads square icons from the program's resources and paints a minimised window's icon.
 */
#include "framework/window_icon.h"

namespace folvane {

HICON LoadSharedIcon(int resourceId, int sizeMetric) {
  // The one metric gives both sides, so the icon is square.
  const int side = GetSystemMetrics(sizeMetric);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, side, side, LR_SHARED));
}

bool PaintMinimisedIcon(HWND window, HICON icon) {
  if (!IsIconic(window)) return false;
  PAINTSTRUCT paint;
  HDC context = BeginPaint(window, &paint);
  // The window's own erase handling gets the paint context and clears the background before the
  // icon is drawn.
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
  RECT client;
  GetClientRect(window, &client);
  // The icon is centred, rounding up for an odd difference: a 33-pixel client and a 32-pixel icon
  // give x = 1.
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(context, x, y, icon);
  EndPaint(window, &paint);
  return true;
}

}  // namespace folvane
