#pragma once

#include <string>
#include <string_view>

#include "system/codepage.h"

// The second name a file gets beside itself while it goes to the Recycle Bin:
// "<path>.recycling", or "<path>.recycling<n>" when that name is taken. A second name
// that outlives the move (the process ended in between) tells which file it belongs to.
namespace folvane {

inline constexpr std::string_view kRecyclingSuffix = ".recycling";

// The name with `attempt` in it; the first attempt carries no number.
inline std::string RecyclingNameOf(std::string_view path, int attempt) {
  std::string name = std::string(path) + std::string(kRecyclingSuffix);
  if (attempt > 0) name += std::to_string(attempt);
  return name;
}

// The name of the file a second name belongs to; empty when `name` is not a second name.
// The suffix is compared in any ASCII letter case, as the file system finds it; neither
// its dot nor a digit can be the second byte of a double-byte character.
inline std::string OriginalOfRecyclingName(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  if (end < kRecyclingSuffix.size() + 1) return {};
  if (FoldAsciiCase(name.substr(end - kRecyclingSuffix.size(), kRecyclingSuffix.size())) != kRecyclingSuffix) {
    return {};
  }
  // "0" or a number with a leading zero is never made.
  std::string_view number = name.substr(end);
  if (!number.empty() && number[0] == '0') return {};
  return std::string(name.substr(0, end - kRecyclingSuffix.size()));
}

}  // namespace folvane
