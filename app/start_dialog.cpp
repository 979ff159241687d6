/*
 * Shows the splash dialog: OnInit starts a 2.5-second timer and loads the bitmap, and OnMessage
 * answers WM_ERASEBKGND by tiling that bitmap over the client area. When the timer fires, OnOK
 * closes the dialog; the destructor frees the bitmap.
 */
#include "app/start_dialog.h"

#include "resources/resource_ids.h"

namespace folvane {
namespace {

constexpr UINT_PTR kCloseTimer = 5;
constexpr UINT kShowTime = 2500;

}  // namespace

Start::Start() : Dialog(IDD_START) {}

Start::~Start() {
  if (picture_) DeleteObject(picture_);
}

bool Start::OnInit() {
  SetTimer(Handle(), kCloseTimer, kShowTime, nullptr);
  // A failed load leaves picture_ null, and OnMessage then leaves erasing to the default handling.
  picture_ = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_SPLASH_BITMAP), IMAGE_BITMAP, 0, 0, 0));
  // Forces an erase so that the bitmap loaded after creation gets painted.
  InvalidateRect(Handle(), nullptr, TRUE);
  return true;
}

// The timer is not stopped: it ends with the window.
void Start::OnTimer(UINT_PTR id) {
  if (id == kCloseTimer) OnOK();
}

bool Start::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
  if (message != WM_ERASEBKGND || !picture_) return false;
  PaintBackground(reinterpret_cast<HDC>(wParam));
  // TRUE reports the background as erased.
  result = TRUE;
  return true;
}

void Start::PaintBackground(HDC context) {
  BITMAP info;
  GetObjectW(picture_, sizeof info, &info);
  // An empty or unreadable bitmap paints nothing, which also keeps the loops below from never
  // advancing.
  if (info.bmWidth <= 0 || info.bmHeight <= 0) return;
  RECT client;
  GetClientRect(Handle(), &client);
  HDC source = CreateCompatibleDC(context);
  HGDIOBJ previous = SelectObject(source, picture_);
  // Tiles from (0, 0): a 100 by 80 bitmap in a 250 by 200 client takes 3 by 3 copies, the last
  // ones clipped at the edges.
  for (int y = 0; y < client.bottom; y += info.bmHeight) {
    for (int x = 0; x < client.right; x += info.bmWidth) {
      BitBlt(context, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    }
  }
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace folvane
