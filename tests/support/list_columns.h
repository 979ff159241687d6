#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace folvane {

// A heading (row -1) or cell of a report list that its column cuts, and what it says
// about it in UTF-8: "column C row R: text (needs W, has N pixels)".
struct CutText {
  int column;
  int row;
  std::string description;
};

// A text counts as whole when its width in the control's own font, with the margins
// that the list or its header draws around it, fits the column.
std::vector<CutText> CutColumnTexts(HWND list);

// Every cut text's description, one a line, for a test's failure message.
std::string Describe(const std::vector<CutText>& cut);

// The text of a report list's column heading, and of one of its cells.
std::wstring ListViewHeading(HWND list, int column);
std::wstring ListViewCell(HWND list, int row, int column);

// The DPI of the screen that the test's windows are made on.
int ScreenDpi();

}  // namespace folvane
