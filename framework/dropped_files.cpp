#include "framework/dropped_files.h"

#include <optional>
#include <utility>

#include "system/win32/wide_text.h"

namespace folvane {

DroppedFiles TakeDroppedFiles(HDROP drop) {
  DroppedFiles dropped;
  DragQueryPoint(drop, &dropped.point);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    if (path.empty()) continue;
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    std::optional<std::string> spelled = NarrowExactly(path);
    if (!spelled) {
      dropped.unspellable.push_back(Utf8(path));
      continue;
    }
    (folder ? dropped.folders : dropped.files).push_back(std::move(*spelled));
  }
  DragFinish(drop);
  return dropped;
}

}  // namespace folvane
