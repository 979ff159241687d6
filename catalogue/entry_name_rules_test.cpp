/*
 * Tests CheckEntryName on a table of names, each paired with the first problem the rules report.
 * It also tests NameProblemMessage against its fixed texts, one of them spelled out as code page
 * 936 bytes so that a slip in the constant cannot pass by being compared with itself.
 */
#include "catalogue/entry_name_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

// Joins the text to itself the given number of times; zero or fewer gives the empty string.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(CheckEntryName, AppliesTheRulesInTheirOrder) {
  // 档 is two bytes in code page 936, so 100 of them reach exactly the 200-byte limit, and one more
  // ASCII letter goes past it.
  const std::string character = Cp936("档");
  struct Case {
    std::string name;
    NameProblem problem;
  };
  // Several rows break more than one rule and so pin the order: 201 dots give TooLong before
  // NotOwnFileName, and "CON:" gives ForbiddenCharacter before the device name is tested.
  const std::vector<Case> cases = {
      {"report", NameProblem::None},
      {" . spaced .x", NameProblem::None},  // nothing is trimmed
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
      // Names that Windows would not keep as a file of their own, after the other tests.
      {".", NameProblem::NotOwnFileName},
      {"..", NameProblem::NotOwnFileName},
      {"...", NameProblem::NotOwnFileName},
      {"abc.", NameProblem::NotOwnFileName},
      {"abc ", NameProblem::NotOwnFileName},
      {" ", NameProblem::NotOwnFileName},
      {Cp936("档案") + ".", NameProblem::NotOwnFileName},
      {"CON", NameProblem::NotOwnFileName},
      {"con", NameProblem::NotOwnFileName},
      {"Nul", NameProblem::NotOwnFileName},
      {"aux.txt", NameProblem::NotOwnFileName},
      {"PRN.tar.gz", NameProblem::NotOwnFileName},
      {"com1", NameProblem::NotOwnFileName},
      {"COM9.dpg", NameProblem::NotOwnFileName},
      {"lpt1", NameProblem::NotOwnFileName},
      {"LPT9", NameProblem::NotOwnFileName},
      {"con .txt", NameProblem::NotOwnFileName},
      {"CON:", NameProblem::ForbiddenCharacter},  // the earlier test speaks first
      {std::string(201, '.'), NameProblem::TooLong},
      {".profile", NameProblem::None},
      {"a..b", NameProblem::None},
      {"console", NameProblem::None},
      {"com10", NameProblem::None},
      {"com0", NameProblem::None},
      {"lpt", NameProblem::None},
      {"xcon", NameProblem::None},
      {"con-1.txt", NameProblem::None},
      {Cp936("档案"), NameProblem::None},
  };
  // A failure prints the name converted back to UTF-8, so double-byte names read as characters in
  // the log.
  for (const Case& c : cases) EXPECT_EQ(CheckEntryName(c.name), c.problem) << Utf8FromCp936(c.name);
}

// Three messages are compared with Cp936 of a literal; the ForbiddenCharacter one expects the
// forbidden bytes right after the prefix.
TEST(NameProblemMessage, GivesTheFixedTexts) {
  EXPECT_EQ(NameProblemMessage(NameProblem::ForbiddenCharacter), Cp936("名称中不能包含/\\:*?\"<>|"));
  EXPECT_EQ(NameProblemMessage(NameProblem::Empty), Cp936("名称不能为空！"));
  EXPECT_EQ(NameProblemMessage(NameProblem::TooLong), Cp936("名称字数不能超过100个汉字或200个英文字母！"));
  // None has no message: the switch breaks out and the empty string is returned.
  EXPECT_EQ(NameProblemMessage(NameProblem::None), "");
  // The bytes the user reads: "名称不能以点或空格结尾，也不能是系统保留的设备名（CON、PRN、AUX、
  // NUL、COM1至COM9、LPT1至LPT9）！" in code page 936.
  EXPECT_EQ(NameProblemMessage(NameProblem::NotOwnFileName),
            "\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xD2\xD4\xB5\xE3\xBB\xF2\xBF\xD5\xB8\xF1\xBD\xE1\xCE\xB2\xA3\xAC"
            "\xD2\xB2\xB2\xBB\xC4\xDC\xCA\xC7\xCF\xB5\xCD\xB3\xB1\xA3\xC1\xF4\xB5\xC4\xC9\xE8\xB1\xB8\xC3\xFB"
            "\xA3\xA8"
            "CON\xA1\xA2PRN\xA1\xA2"
            "AUX\xA1\xA2NUL\xA1\xA2"
            "COM1\xD6\xC1"
            "COM9\xA1\xA2"
            "LPT1\xD6\xC1"
            "LPT9\xA3\xA9\xA3\xA1");
}

}  // namespace
}  // namespace folvane
