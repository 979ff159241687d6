#pragma once

#include <windows.h>

// The address book's two windows look alike: the list face (addressbook_texts::kListFace)
// at one size, dark blue on white.
namespace folvane::addressbook_look {

inline constexpr int kFontPoints = 16;
inline constexpr COLORREF kBackground = RGB(255, 255, 255);
inline constexpr COLORREF kTextColour = RGB(0, 0, 127);

}  // namespace folvane::addressbook_look
