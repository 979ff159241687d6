#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

// What the shell hands a window that accepts files (DragAcceptFiles) with WM_DROPFILES:
// from Explorer, from any program that offers files, and under Wine from the desktop's
// file managers.
namespace folvane {

struct DroppedFiles {
  // Full paths, code page 936, in the order the drop lists them.
  std::vector<std::string> files;
  std::vector<std::string> folders;
  // Names that code page 936 cannot spell, UTF-8, as Windows shows them: no file of the
  // model can be reached by them.
  std::vector<std::string> unspellable;
  // Where the drop happened, in the client area of the window that took it.
  POINT point{};
};

// Reads the drop and frees it. A name that is gone meanwhile counts as a file, as the
// import then tells the user that it cannot read it.
DroppedFiles TakeDroppedFiles(HDROP drop);

}  // namespace folvane
