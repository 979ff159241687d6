#pragma once

#include <windows.h>

// A font of a face and a size in points as the screen shows it. The caller deletes it
// with DeleteObject once no window uses it; null when the system cannot make it.
namespace folvane {

HFONT CreatePointFont(const wchar_t* face, int points);

}  // namespace folvane
