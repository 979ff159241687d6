#pragma once

#include <windows.h>

#include <optional>

#include "imaging/picture.h"

namespace folvane {

// The preview frame of the main window, a static control drawn by its owner: the picture
// it was last given, copied one to one when it was sampled for the frame's present size,
// or "无预览" in red on black. It keeps the picture and nothing else; what it shows is
// pushed to it.
class PreviewFrame {
 public:
  // The frame keeps its place and size from the template and the layout; it is drawn by
  // its owner, so that what it shows is never painted over by the control's own frame.
  void Attach(HWND control);
  HWND Handle() const { return control_; }
  // The frame's client size, for the picture asked for it.
  SIZE Size() const;

  // Replaces the picture (none: "无预览") and redraws the frame at once.
  void Show(std::optional<Picture> frame);
  // WM_DRAWITEM of the frame; dpi scales the text's font.
  void Draw(const DRAWITEMSTRUCT& item, int dpi) const;

 private:
  void DrawNoPreview(HDC device, int width, int height, int dpi) const;

  HWND control_ = nullptr;
  std::optional<Picture> picture_;
};

}  // namespace folvane
