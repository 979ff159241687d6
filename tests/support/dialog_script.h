#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace folvane {

// Drives the modal dialogs that the code under test opens in this thread. Each time a
// dialog window (#32770) is activated while steps are waiting, a short one-shot timer
// is armed on it; the timer runs the next step from inside that dialog's own modal
// loop, so nested dialogs and message boxes can be answered in turn.
class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;

  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  void Then(Step step) { steps_.push_back(std::move(step)); }
  bool Done() const { return steps_.empty(); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK RunStep(HWND window, UINT, UINT_PTR id, DWORD);

  HHOOK hook_ = nullptr;
  bool armed_ = false;
  std::deque<Step> steps_;
};

// Sends a control's click to its dialog, as a mouse click on the button would.
void Click(HWND dialog, int id);

// The text of a window as another program reads it.
std::wstring TextOf(HWND window);

// A control's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND control);

}  // namespace folvane
