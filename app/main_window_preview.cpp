#include "app/main_window.h"

#include <commctrl.h>

#include <utility>

#include "resources/resource_ids.h"

// The preview frame: the stored picture of the file list's selected row, stretched over
// the whole frame, or "无预览" on black. The frame itself is PreviewFrame; here the window
// asks the presenter for its picture and hands on what the presenter shows.
namespace folvane {

// The decoded pictures come back to this thread through the window's task queue.
void CFolvaneDlg::SetUpPreviewFrame() {
  preview_.Attach(Item(IDF_PREVIEW));
  tasks_.Attach(Handle());
}

// The list tells of every row whose state changed, several for one click or a range;
// the preview asks once the list has told them all, so that only the row where the
// selection ends is decoded.
void CFolvaneDlg::AskForPreview() {
  if (std::exchange(previewRowPosted_, true)) return;
  PostMessageW(Handle(), kPreviewRowMessage, 0, 0);
}

void CFolvaneDlg::PreviewSelectedRow() {
  previewRowPosted_ = false;
  const SIZE frame = preview_.Size();
  archive_.PreviewSelectedFile(fileList_.SelectedRows(), fileList_.FocusedRow(), frame.cx, frame.cy);
}

// Posted behind the layout of the new DPI, so that the frame has its new size by then.
void CFolvaneDlg::AskForPreviewAgain() {
  tasks_.MakePoster()([this] {
    const SIZE frame = preview_.Size();
    archive_.PreviewAgain(frame.cx, frame.cy);
  });
}

void CFolvaneDlg::ShowPreview(std::optional<Picture> frame) { preview_.Show(std::move(frame)); }

}  // namespace folvane
