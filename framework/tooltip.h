#pragma once

#include <windows.h>

#include <string>

// A tooltip control whose tools each cover one whole control of a window; the owner
// relays the mouse messages and changes a tool's text as the pointer moves. The control
// is an owned popup: it goes with its owner window.
namespace folvane {

class Tooltip {
 public:
  bool Create(HWND owner);
  HWND Handle() const { return window_; }
  bool AddTool(HWND control);
  // Sets the tool's text; the control keeps a pointer to it, so the text is kept here.
  void SetText(HWND control, std::wstring& shown, const std::wstring& text);
  void Relay(MSG& message);

 private:
  HWND window_ = nullptr;
  HWND owner_ = nullptr;
};

}  // namespace folvane
