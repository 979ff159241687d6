#include "system/codepage.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(Cp936, CharactersFoldAndCompareByTheirBytes) {
  struct CharacterCase {
    std::string text;
    std::vector<std::size_t> lengths;
    std::string foldedBytes;
    std::string foldedCharacters;
  };
  const CharacterCase characters[] = {
      {"AZaz09@[`", {1, 1, 1, 1, 1, 1, 1, 1, 1}, "azaz09@[`", "azaz09@[`"},
      {"\xB1\xED"
       "A",
       {2, 1},
       "\xB1\xED"
       "a",
       "\xB1\xED"
       "a"},
      // 0x41 ends a double-byte character here: searching folds it, comparing does not.
      {"\x81\x41X", {2, 1}, "\x81\x61x", "\x81\x41x"},
      {"\x95\x5C", {2}, "\x95\x5C", "\x95\x5C"},  // 0x5C ends a character, no separator
      {"\x81\x40\x81\xFE\x81\x81", {2, 2, 2}, "\x81\x40\x81\xFE\x81\x81", "\x81\x40\x81\xFE\x81\x81"},
      // Bytes that cannot end a double-byte character start one of their own.
      {"\x81/X", {1, 1, 1}, "\x81/x", "\x81/x"},
      {"\x81:\x81\x7F\x81\xFF\x81\x30",
       {1, 1, 1, 1, 1, 1, 1, 1},
       "\x81:\x81\x7F\x81\xFF\x81\x30",
       "\x81:\x81\x7F\x81\xFF\x81\x30"},
      {"AB\xCB", {1, 1, 1}, "ab\xCB", "ab\xCB"},  // a lead byte at the very end
      {"\x80"
       "A\xFF"
       "B",
       {1, 1, 1, 1},
       "\x80"
       "a\xFF"
       "b",
       "\x80"
       "a\xFF"
       "b"},  // 0x80 and 0xFF lead no character
      {"", {}, "", ""},
  };
  for (const CharacterCase& c : characters) {
    std::vector<std::size_t> lengths;
    for (std::size_t at = 0; at < c.text.size(); at += lengths.back())
      lengths.push_back(Cp936CharacterLength(c.text, at));
    EXPECT_EQ(lengths, c.lengths) << testing::PrintToString(c.text);
    EXPECT_EQ(FoldAsciiCase(c.text), c.foldedBytes) << testing::PrintToString(c.text);
    EXPECT_EQ(FoldAsciiCaseByCharacter(c.text), c.foldedCharacters) << testing::PrintToString(c.text);
  }

  struct EqualCase {
    std::string left, right;
    bool equal;
  };
  const EqualCase comparisons[] = {
      {"Photo.JPG", "photo.jpg", true},
      {"D:\\Brinmoor", "d:\\BRINMOOR", true},
      {"\xB1\xED"
       "A",
       "\xB1\xED"
       "a",
       true},
      {"\x81\x41", "\x81\x41", true},
      {"\x81/A", "\x81/a", true},
      {"AB\xCB", "ab\xCB", true},
      {"", "", true},
      {"photo.jpg", "photo.jpeg", false},
      {"D:\\A", "D:\\AB", false},
      {"\xC4\xE3", "\xC5\xE3", false},
      // Two different characters that differ only in the case their second byte would have.
      {"\x81\x41", "\x81\x61", false},
      {"A\x81\x41", "a\x41\x81", false},
  };
  for (const EqualCase& c : comparisons) {
    EXPECT_EQ(EqualsFoldingAsciiCase(c.left, c.right), c.equal)
        << testing::PrintToString(c.left) << " / " << testing::PrintToString(c.right);
    EXPECT_EQ(EqualsFoldingAsciiCase(c.right, c.left), c.equal)
        << testing::PrintToString(c.right) << " / " << testing::PrintToString(c.left);
  }
}

}  // namespace
}  // namespace folvane
