#include "framework/progress_window.h"

#include <utility>

#include "framework/progress_bar.h"
#include "resources/resource_ids.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// The bar's range is 32 bits; a share in ten-thousandths is fine enough for any total.
constexpr int kBarSteps = 10000;

int ShareOf(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return kBarSteps;
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kBarSteps);
}

}  // namespace

ProgressWindow::ProgressWindow() : Dialog(IDD_PROGRESS) {}

ProgressWindow::~ProgressWindow() { Close(); }

bool ProgressWindow::Open(HWND owner, const std::string& caption, const std::string& label, bool cancellable) {
  cancellable_ = cancellable;
  cancelRequested_ = false;
  if (!Dialog::Open(owner)) return false;
  SetWindowTextW(Handle(), Widen(caption).c_str());
  SetLabel(label);
  ProgressBar(Item(IDP_PROGRESS)).SetRange(0, kBarSteps);
  ShowWindow(Item(IDCANCEL), cancellable ? SW_SHOW : SW_HIDE);
  if (!cancellable) DropButtonRow();
  UpdateWindow(Handle());
  return true;
}

// Without its button the window ends where the button's row begins: the gap above that
// row is the margin below the bar.
void ProgressWindow::DropButtonRow() {
  RECT button{};
  GetWindowRect(Item(IDCANCEL), &button);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&button), 2);
  RECT client{};
  GetClientRect(Handle(), &client);
  RECT window = ScreenRect(Handle());
  const int drop = client.bottom - button.top;
  if (drop <= 0) return;
  SetWindowPos(Handle(), nullptr, window.left, window.top + drop / 2, window.right - window.left,
               window.bottom - window.top - drop, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProgressWindow::SetLabel(const std::string& label) {
  if (IsOpen()) SetItemText(IDN_PROGRESS_LABEL, label);
}

void ProgressWindow::SetProgress(std::uint64_t done, std::uint64_t total) {
  if (IsOpen()) ProgressBar(Item(IDP_PROGRESS)).SetPosition(ShareOf(done, total));
}

void ProgressWindow::OnCancel() {
  if (!cancellable_ || cancelRequested_) return;
  cancelRequested_ = true;
  EnableWindow(Item(IDCANCEL), FALSE);
  if (whenCancelled_) whenCancelled_();
}

DelayedProgressWindow::DelayedProgressWindow(HWND owner, std::string caption, std::string label, bool cancellable,
                                             std::uint32_t delayMilliseconds)
    : owner_(owner),
      caption_(std::move(caption)),
      label_(std::move(label)),
      cancellable_(cancellable),
      delay_(delayMilliseconds) {}

// The time counts from the first step: whatever came before it (a question) is no part
// of the work.
void DelayedProgressWindow::Advance(std::uint64_t done, std::uint64_t total) {
  const ULONGLONG now = GetTickCount64();
  if (!started_) started_ = now;
  if (!window_.IsOpen() && now - *started_ >= delay_) window_.Open(owner_, caption_, label_, cancellable_);
  window_.SetProgress(done, total);
  if (window_.IsOpen()) Dialog::PumpWaitingMessages();
}

bool DelayedProgressWindow::Cancelled() { return window_.CancelRequested(); }

void DelayedProgressWindow::Finished() { window_.Close(); }

void DelayedProgressWindow::SetLabel(const std::string& label) {
  label_ = label;
  window_.SetLabel(label);
}

}  // namespace folvane
