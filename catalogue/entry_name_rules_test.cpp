#include "catalogue/entry_name_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(CheckEntryName, AppliesTheRulesInTheirOrder) {
  const std::string character = Cp936("档");
  struct Case {
    std::string name;
    NameProblem problem;
  };
  const std::vector<Case> cases = {
      {"report", NameProblem::None},
      {" . spaced. ", NameProblem::None},  // nothing is trimmed
      {std::string(200, 'a'), NameProblem::None},
      {Repeat(character, 100), NameProblem::None},  // 100 double-byte characters
      {std::string(201, 'a'), NameProblem::TooLong},
      {Repeat(character, 100) + "a", NameProblem::TooLong},
      {std::string(201, '/'), NameProblem::TooLong},  // length is tested first
      {"", NameProblem::Empty},
      {"a/b", NameProblem::ForbiddenCharacter},
      {"a\\b", NameProblem::ForbiddenCharacter},
      {"c:", NameProblem::ForbiddenCharacter},
      {"*", NameProblem::ForbiddenCharacter},
      {"?", NameProblem::ForbiddenCharacter},
      {"\"", NameProblem::ForbiddenCharacter},
      {"<", NameProblem::ForbiddenCharacter},
      {">", NameProblem::ForbiddenCharacter},
      {"a|b", NameProblem::ForbiddenCharacter},
      {"\x95\x5C", NameProblem::ForbiddenCharacter},  // second byte is a backslash
      {"\x95\x7C", NameProblem::ForbiddenCharacter},  // second byte is a vertical bar
  };
  for (const Case& c : cases) EXPECT_EQ(CheckEntryName(c.name), c.problem) << Utf8FromCp936(c.name);
}

TEST(NameProblemMessage, GivesTheFixedTexts) {
  EXPECT_EQ(NameProblemMessage(NameProblem::ForbiddenCharacter), Cp936("名称中不能包含/\\:*?\"<>|"));
  EXPECT_EQ(NameProblemMessage(NameProblem::Empty), Cp936("名称不能为空！"));
  EXPECT_EQ(NameProblemMessage(NameProblem::TooLong), Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  EXPECT_EQ(NameProblemMessage(NameProblem::None), "");
}

}  // namespace
}  // namespace folvane
