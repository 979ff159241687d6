/*
 * Thin wrappers that send progress-bar messages to the held handle, returning the control's
 * answers as int.
 */
#include "framework/progress_bar.h"

#include <commctrl.h>

namespace folvane {

// PBM_SETRANGE32 takes each limit whole, rather than packed into 16-bit halves.
void ProgressBar::SetRange(int low, int high) { SendMessageW(window_, PBM_SETRANGE32, low, high); }

void ProgressBar::SetPosition(int position) { SendMessageW(window_, PBM_SETPOS, position, 0); }

// PBM_GETRANGE with TRUE answers the low limit, and with FALSE the high one.
int ProgressBar::Low() const { return static_cast<int>(SendMessageW(window_, PBM_GETRANGE, TRUE, 0)); }

int ProgressBar::High() const { return static_cast<int>(SendMessageW(window_, PBM_GETRANGE, FALSE, 0)); }

int ProgressBar::Position() const { return static_cast<int>(SendMessageW(window_, PBM_GETPOS, 0, 0)); }

}  // namespace folvane
