#include "system/file_names.h"

#include <array>
#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

constexpr std::array<std::string_view, 22> kDeviceNames = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

// The part before the first dot, less the blanks at its end, decides: "con .txt" is
// the console too.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string folded = FoldAsciiCase(base);
  for (std::string_view device : kDeviceNames) {
    if (folded == device) return true;
  }
  return false;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  bool onlyDotsAndBlanks = true;
  for (std::size_t i = 0; i < name.size(); i += Cp936CharacterLength(name, i)) {
    char c = name[i];
    if (IsPathSeparator(c) || c == ':') return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks;
}

// No second byte of a double-byte character is below 0x40, so the last byte is a dot or
// a blank only when the last character is.
bool IsOwnFileName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

}  // namespace folvane
