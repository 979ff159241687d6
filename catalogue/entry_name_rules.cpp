/*
 * Tests a typed entry name and turns the first problem it finds into the message the user reads,
 * in code page 936.
 */
#include "catalogue/entry_name_rules.h"

#include "catalogue/catalogue_texts.h"

#include "system/codepage.h"
#include "system/file_names.h"

namespace folvane {
namespace {

constexpr std::string_view kForbiddenBytes = "/\\:*?\"<>|";

}  // namespace

// The order is the dialog's: 201 slashes report TooLong, and IsOwnFileName only sees names that
// passed every earlier test.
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
      // The forbidden bytes are listed right after the converted prefix.
      return Cp936(catalogue_texts::kNameForbiddenCharacters) + std::string(kForbiddenBytes);
    case NameProblem::NotOwnFileName: return Cp936(catalogue_texts::kNameNotOwnFileName);
    case NameProblem::None: break;
  }
  return {};
}

}  // namespace folvane
