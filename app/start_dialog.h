#pragma once

#include "framework/dialog.h"

namespace folvane {

// The splash: the start-up picture, tiled from the top-left corner, for two and a half
// seconds. Enter and Esc close it earlier.
class Start final : public Dialog {
 public:
  Start();
  ~Start() override;

 protected:
  bool OnInit() override;
  void OnTimer(UINT_PTR id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void PaintBackground(HDC context);

  HBITMAP picture_ = nullptr;
};

}  // namespace folvane
