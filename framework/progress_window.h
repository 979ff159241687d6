#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "framework/dialog.h"
#include "system/progress.h"

// The window of long work: a caption, a line that says what is being done, a progress
// bar and, for work that may be stopped, a cancel button. It is modeless: the work
// either runs on the window's thread and lets it draw between its steps, or runs on a
// thread of its own and sends its steps to the window's thread (UiTaskQueue).
namespace folvane {

class ProgressWindow final : public Dialog {
 public:
  ProgressWindow();
  ~ProgressWindow() override;

  // Shows the window over owner (none at start, before the main window), with texts in
  // code page 936. False when the window cannot be made; the work goes on without it.
  bool Open(HWND owner, const std::string& caption, const std::string& label, bool cancellable);
  bool IsOpen() const { return Handle() != nullptr; }
  void SetLabel(const std::string& label);
  // Done out of total, of any size: the bar shows the share.
  void SetProgress(std::uint64_t done, std::uint64_t total);
  // True once the cancel button (or Esc) was pressed.
  bool CancelRequested() const { return cancelRequested_; }
  // Runs once, on the window's thread, when cancel is pressed: work on another thread
  // hears of it at once rather than at the next step, when it would ask.
  void WhenCancelled(std::function<void()> action) { whenCancelled_ = std::move(action); }

 protected:
  void OnOK() override {}
  void OnCancel() override;

 private:
  void DropButtonRow();

  bool cancellable_ = false;
  bool cancelRequested_ = false;
  std::function<void()> whenCancelled_;
};

// The progress of work on the window's own thread, shown only when the work takes
// longer than the delay (counted from its first step): short work shows no window that flashes and is gone. Between
// steps the program's windows are kept drawing.
class DelayedProgressWindow final : public Progress {
 public:
  static constexpr std::uint32_t kDefaultDelay = 1000;  // milliseconds

  DelayedProgressWindow(HWND owner, std::string caption, std::string label, bool cancellable,
                        std::uint32_t delayMilliseconds = kDefaultDelay);
  void Advance(std::uint64_t done, std::uint64_t total) override;
  bool Cancelled() override;
  // Closes the window.
  void Finished() override;
  void SetLabel(const std::string& label);
  // The window, open or not yet.
  ProgressWindow& Window() { return window_; }

 private:
  HWND owner_;
  std::string caption_;
  std::string label_;
  bool cancellable_;
  std::uint32_t delay_;
  std::optional<ULONGLONG> started_;
  ProgressWindow window_;
};

}  // namespace folvane
