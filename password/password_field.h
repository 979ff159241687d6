#pragma once

#include <windows.h>

#include <string>

namespace folvane {

// The text of a password field, in code page 936, cut to the field capacity without
// splitting a character. Unlike Dialog::ItemText, it leaves no copy of the secret
// behind in the buffers it goes through; the caller wipes the result when done.
std::string TakePasswordField(HWND dialog, int id);

}  // namespace folvane
