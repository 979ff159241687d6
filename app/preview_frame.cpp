/*
 * Draws the main window's preview in an owner-drawn static control: Attach switches the control to
 * SS_OWNERDRAW, Show stores the picture and repaints at once, and Draw, called for WM_DRAWITEM,
 * copies the stored picture straight when its size matches the item rectangle, stretches it
 * otherwise, or fills black with red text when there is none. With no control attached, Size is 0
 * by 0 and Show only stores the picture.
 */
#include "app/preview_frame.h"

#include <utility>

#include "app/app_texts.h"
#include "framework/dialog.h"
#include "imaging/frame_copy_win32.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr COLORREF kNoPreviewText = RGB(255, 0, 0);
constexpr COLORREF kNoPreviewBackground = RGB(0, 0, 0);
// The text's font at 96 DPI, in pixels.
constexpr int kNoPreviewFontHeight = 24;
constexpr int kNoPreviewFontWidth = 12;

}  // namespace

void PreviewFrame::Attach(HWND control) {
  control_ = control;
  if (!control_) return;
  // Only the type bits of the style are replaced; the other flags stay, and a type such as
  // SS_BITMAP is cleared before SS_OWNERDRAW is set.
  LONG_PTR style = GetWindowLongPtrW(control_, GWL_STYLE);
  SetWindowLongPtrW(control_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_OWNERDRAW);
}

SIZE PreviewFrame::Size() const {
  RECT client{};
  if (control_) GetClientRect(control_, &client);
  return SIZE{client.right, client.bottom};
}

void PreviewFrame::Show(std::optional<Picture> frame) {
  picture_ = std::move(frame);
  if (!control_) return;
  // FALSE skips erasing the background, since Draw covers the whole item; UpdateWindow paints now
  // rather than at the next idle moment.
  InvalidateRect(control_, nullptr, FALSE);
  UpdateWindow(control_);
}

// A repaint only copies a buffer. Between a change of the frame's size and the picture
// decoded for the new size, the one it has is stretched over the frame.
void PreviewFrame::Draw(const DRAWITEMSTRUCT& item, int dpi) const {
  const int width = item.rcItem.right - item.rcItem.left;
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (!picture_) return DrawNoPreview(item.hDC, width, height, dpi);
  // Only an exact match is copied one to one, e.g. a 300 by 300 picture in a 300 by 300 item; any
  // other size is stretched.
  if (static_cast<int>(picture_->width) == width && static_cast<int>(picture_->height) == height) {
    return CopyFrameToDevice(item.hDC, picture_->pixels, width, height);
  }
  StretchFrameToDevice(item.hDC, *picture_, width, height);
}

void PreviewFrame::DrawNoPreview(HDC device, int width, int height, int dpi) const {
  RECT whole{0, 0, width, height};
  FillRect(device, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The font's 96-DPI height and width are scaled for dpi, and both the face name and the text are
  // converted from code page 936 to UTF-16.
  HFONT font = CreateFontW(ScaledForDpi(kNoPreviewFontHeight, dpi), ScaledForDpi(kNoPreviewFontWidth, dpi), 0, 0,
                           FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                           DEFAULT_QUALITY, FF_MODERN, Widen(Cp936(app_texts::kNoPreviewFace)).c_str());
  HGDIOBJ previousFont = SelectObject(device, font);
  SetTextColor(device, kNoPreviewText);
  SetBkColor(device, kNoPreviewBackground);
  SetBkMode(device, OPAQUE);
  // -1 takes the text up to its terminating zero; DT_VCENTER only takes effect together with
  // DT_SINGLELINE.
  DrawTextW(device, Widen(Cp936(app_texts::kNoPreview)).c_str(), -1, &whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back in before the new one is deleted, because a font still selected into a
  // DC must not be deleted.
  SelectObject(device, previousFont);
  DeleteObject(font);
}

}  // namespace folvane
