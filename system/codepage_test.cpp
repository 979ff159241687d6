#include "system/codepage.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

TEST(Cp936, ConvertsFixedTextsToTheCodePageBytes) {
  EXPECT_EQ(Cp936("搜索：Ab1"),
            "\xCB\xD1\xCB\xF7\xA3\xBA"
            "Ab1");
  EXPECT_EQ(Utf8FromCp936("\xCB\xD1\xCB\xF7"), "搜索");
  EXPECT_EQ(Cp936(""), "");
}

TEST(Cp936, PrefixNeverSplitsADoubleByteCharacter) {
  const std::string text =
      "a\xCB\xD1"
      "b";  // a 搜 b
  struct Case {
    std::size_t maxBytes;
    std::string_view expected;
  };
  for (const Case& c : {Case{0, ""}, Case{1, "a"}, Case{2, "a"}, Case{3, "a\xCB\xD1"}, Case{4, text}, Case{99, text}}) {
    EXPECT_EQ(Cp936Prefix(text, c.maxBytes), c.expected) << c.maxBytes;
  }
  // A lead byte at the very end has no second byte to pair with.
  EXPECT_EQ(Cp936Prefix("ab\xCB", 10), "ab");
}

}  // namespace
}  // namespace folvane
