#include "app/main_window.h"

#include <commctrl.h>

#include <utility>

#include "app/app_texts.h"
#include "imaging/frame_copy_win32.h"
#include "imaging/picture_sampling.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

// The preview frame: the stored picture of the file list's latest changed row, stretched
// over the whole frame, or "无预览" on black.
namespace folvane {
namespace {

constexpr COLORREF kNoPreviewText = RGB(255, 0, 0);
constexpr COLORREF kNoPreviewBackground = RGB(0, 0, 0);
// The text's font at 96 DPI, in pixels.
constexpr int kNoPreviewFontHeight = 24;
constexpr int kNoPreviewFontWidth = 12;

}  // namespace

// The frame keeps its place and size from the template and the layout; it is drawn by
// the window, so that what it shows is never painted over by the control's own frame.
void CFolvaneDlg::SetUpPreviewFrame() {
  HWND frame = Item(IDF_PREVIEW);
  if (!frame) return;
  LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  SetWindowLongPtrW(frame, GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_OWNERDRAW);
}

// The list tells of every row whose state changed, several for one click or a range;
// the preview asks for the last of them once the list has told them all, so that only the
// row where the selection ends is decoded.
void CFolvaneDlg::AskForPreview(int row) {
  wantedPreviewRow_ = row;
  if (std::exchange(previewRowPosted_, true)) return;
  PostMessageW(Handle(), kPreviewRowMessage, 0, 0);
}

void CFolvaneDlg::PreviewWantedRow() {
  previewRowPosted_ = false;
  RECT frame{};
  if (HWND control = Item(IDF_PREVIEW)) GetClientRect(control, &frame);
  archive_.PreviewFileRow(wantedPreviewRow_, frame.right, frame.bottom);
}

// On the decoding thread: only the message goes from here.
void CFolvaneDlg::PreviewReady() { PostMessageW(Handle(), kPreviewReadyMessage, 0, 0); }

void CFolvaneDlg::ShowPreview(std::optional<Picture> frame) {
  previewImage_ = std::move(frame);
  previewFrame_.clear();
  HWND control = Item(IDF_PREVIEW);
  if (!control) return;
  InvalidateRect(control, nullptr, FALSE);
  UpdateWindow(control);
}

// The picture comes sampled into the frame; a frame whose size has changed since (a new
// DPI) samples it again, once per size. A repaint only copies a buffer.
void CFolvaneDlg::DrawPreview(const DRAWITEMSTRUCT& item) {
  const int width = item.rcItem.right - item.rcItem.left;
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (previewImage_ && static_cast<int>(previewImage_->width) == width &&
      static_cast<int>(previewImage_->height) == height) {
    return CopyFrameToDevice(item.hDC, previewImage_->pixels, width, height);
  }
  if (previewImage_) {
    if (previewFrame_.empty() || previewFrameSize_.cx != width || previewFrameSize_.cy != height) {
      previewFrame_ = SampleIntoFrame(*previewImage_, width, height);
      previewFrameSize_ = SIZE{width, height};
    }
    if (!previewFrame_.empty()) return CopyFrameToDevice(item.hDC, previewFrame_, width, height);
  }
  DrawNoPreview(item.hDC, width, height);
}

void CFolvaneDlg::DrawNoPreview(HDC frame, int width, int height) {
  RECT whole{0, 0, width, height};
  FillRect(frame, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HFONT font = CreateFontW(Scaled(kNoPreviewFontHeight), Scaled(kNoPreviewFontWidth), 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, GB2312_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                           FF_MODERN, Widen(Cp936(app_texts::kNoPreviewFace)).c_str());
  HGDIOBJ previousFont = SelectObject(frame, font);
  SetTextColor(frame, kNoPreviewText);
  SetBkColor(frame, kNoPreviewBackground);
  SetBkMode(frame, OPAQUE);
  DrawTextW(frame, Widen(Cp936(app_texts::kNoPreview)).c_str(), -1, &whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(frame, previousFont);
  DeleteObject(font);
}

}  // namespace folvane
