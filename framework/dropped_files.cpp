#include "framework/dropped_files.h"

#include <optional>
#include <utility>

#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// A dropped path is a full one; deeper than MAX_PATH it is looked at in the \\?\ form,
// or a folder there would pass for a file.
DWORD AttributesOf(const std::wstring& path) {
  if (path.size() < MAX_PATH || path.starts_with(L"\\\\")) return GetFileAttributesW(path.c_str());
  return GetFileAttributesW((L"\\\\?\\" + path).c_str());
}

}  // namespace

DroppedFiles TakeDroppedFiles(HDROP drop) {
  DroppedFiles dropped;
  DragQueryPoint(drop, &dropped.point);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    if (path.empty()) continue;
    DWORD attributes = AttributesOf(path);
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
