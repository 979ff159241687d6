/*
 * Checks IsPlainFileName against names that stay in their folder and names that could reach
 * another: separators, drives, alternate streams, server paths, and names made only of dots and
 * blanks.
 */
#include "system/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace folvane {
namespace {

TEST(FileNames, PlainFileNamesStayInTheirFolder) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"photo.jpg", true},
      {"\x95\x5C.txt", true},
      {"..hidden", true},
      {"a..b", true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {". .", false},
      {"..\\evil.txt", false},
      {"sub/evil.txt", false},
      {"C:evil.txt", false},
      {"C:\\evil.txt", false},
      {"a.txt:stream", false},
      {"\\\\server\\x", false},
      {"\x81/x", false},  // 0x2F cannot end a double-byte character: it is a separator
  };
  // The name goes out with a failed check, so the report shows which case it was.
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace folvane
