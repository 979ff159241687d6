#pragma once

#include <windows.h>

// The program's icons from its resources, and the picture of a minimised window.
namespace folvane {

// The icon resource at the system's size for big icons (SM_CXICON) or small ones
// (SM_CXSMICON). The system shares it: it is never destroyed.
HICON LoadSharedIcon(int resourceId, int sizeMetric);

// Paints the icon in the middle of the window while the window is minimised and
// answers whether it did; a window that is not minimised paints as it always does.
bool PaintMinimisedIcon(HWND window, HICON icon);

}  // namespace folvane
