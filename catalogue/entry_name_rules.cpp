#include "catalogue/entry_name_rules.h"

#include "catalogue/catalogue_texts.h"

#include <array>

#include "catalogue/entry_catalogue.h"
#include "system/codepage.h"

namespace folvane {
namespace {

constexpr std::string_view kForbiddenBytes = "/\\:*?\"<>|";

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

// No second byte of a double-byte character is below 0x40, so the last byte is a dot or
// a blank only when the last character is.
bool IsOwnFileName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

NameProblem CheckEntryName(std::string_view name) {
  if (name.size() > kMaxEntryNameBytes) return NameProblem::TooLong;
  if (name.empty()) return NameProblem::Empty;
  if (name.find_first_of(kForbiddenBytes) != std::string_view::npos) return NameProblem::ForbiddenCharacter;
  if (!IsOwnFileName(name)) return NameProblem::NotOwnFileName;
  return NameProblem::None;
}

std::string NameProblemMessage(NameProblem problem) {
  switch (problem) {
    case NameProblem::TooLong: return Cp936(catalogue_texts::kNameTooLong);
    case NameProblem::Empty: return Cp936(catalogue_texts::kNameEmpty);
    case NameProblem::ForbiddenCharacter:
      return Cp936(catalogue_texts::kNameForbiddenCharacters) + std::string(kForbiddenBytes);
    case NameProblem::NotOwnFileName: return Cp936(catalogue_texts::kNameNotOwnFileName);
    case NameProblem::None: break;
  }
  return {};
}

}  // namespace folvane
