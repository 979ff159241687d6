#pragma once

#include <optional>
#include <string>

namespace folvane {

// Whether the Recycle Bin holds an item deleted from this full path; none when the bin
// cannot be asked.
std::optional<bool> RecycleBinHoldsPath(const std::wstring& fullPath);

}  // namespace folvane
