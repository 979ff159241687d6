#include "catalogue/entry_name_rules.h"

#include "system/codepage.h"

namespace folvane {
namespace {

constexpr std::string_view kForbiddenBytes = "/\\:*?\"<>|";

}  // namespace

NameProblem CheckEntryName(std::string_view name) {
  if (name.size() > kMaxEntryNameBytes) return NameProblem::TooLong;
  if (name.empty()) return NameProblem::Empty;
  if (name.find_first_of(kForbiddenBytes) != std::string_view::npos) return NameProblem::ForbiddenCharacter;
  return NameProblem::None;
}

std::string NameProblemMessage(NameProblem problem) {
  switch (problem) {
    case NameProblem::TooLong: return Cp936("名称字数不能超过100个汉字或200个英文字母！");
    case NameProblem::Empty: return Cp936("名称不能为空！");
    case NameProblem::ForbiddenCharacter: return Cp936("名称中不能包含") + std::string(kForbiddenBytes);
    case NameProblem::None: break;
  }
  return {};
}

}  // namespace folvane
