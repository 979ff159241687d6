#include "addressbook/contact_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

// Both ends of every letter's range, the codes just outside them, and the gaps.
TEST(PinyinInitial, LettersByRangeWithTheirGaps) {
  struct Case {
    std::uint16_t code;
    char letter;
  };
  const std::vector<Case> cases = {
      {0x0041, 0},   {0xA1A1, 0},   {0xB0A0, 0},   {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xB2C0, 'b'},
      {0xB2C1, 'c'}, {0xB4ED, 'c'}, {0xB4EE, 'd'}, {0xB6E9, 'd'}, {0xB6EA, 'e'}, {0xB7A1, 'e'}, {0xB7A2, 'f'},
      {0xB8C0, 'f'}, {0xB8C1, 'g'}, {0xB9FD, 'g'}, {0xB9FE, 'h'}, {0xBBF6, 'h'}, {0xBBF7, 'j'}, {0xBFA5, 'j'},
      {0xBFA6, 'k'}, {0xC0AB, 'k'}, {0xC0AC, 'l'}, {0xC2E7, 'l'}, {0xC2E8, 'm'}, {0xC4C2, 'm'}, {0xC4C3, 'n'},
      {0xC5B5, 'n'}, {0xC5B6, 'o'}, {0xC5BD, 'o'}, {0xC5BE, 'p'}, {0xC6D9, 'p'}, {0xC6DA, 'q'}, {0xC8BA, 'q'},
      {0xC8BB, 'r'}, {0xC8F5, 'r'}, {0xC8F6, 's'}, {0xCBF0, 's'}, {0xCBF1, 0},   {0xCBF5, 0},   {0xCBF9, 0},
      {0xCBFA, 't'}, {0xCDD9, 't'}, {0xCDDA, 'w'}, {0xCEF3, 'w'}, {0xCEF4, 'x'}, {0xD188, 'x'}, {0xD189, 0},
      {0xD1A0, 0},   {0xD1B8, 0},   {0xD1B9, 'y'}, {0xD4D0, 'y'}, {0xD4D1, 'z'}, {0xD7F9, 'z'}, {0xD7FA, 0},
      {0xD8A1, 0},   {0xF7FE, 0},   {0xFFFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PinyinInitial(c.code), c.letter) << std::hex << c.code;
}

// 张 D5C5, 三 C8FD, 赵 D5D4, 四 CBC4; the names and queries are lower-cased as the filter does.
TEST(ContactMatches, PrefixesAndInitials) {
  const std::string zhangSan = "\xD5\xC5\xC8\xFD", zhaoSi = "\xD5\xD4\xCB\xC4", zhang = "\xD5\xC5";
  struct Case {
    std::string name, query;
    bool matches;
  };
  const std::vector<Case> cases = {
      {zhangSan, "z", true},
      {zhaoSi, "z", true},
      {"Zhang", "z", true},
      {zhangSan, "zs", true},
      {zhaoSi, "zs", true},
      {"Zhang", "zs", false},
      {"zsa", "zs", true},  // the letters themselves, too
      {zhangSan, "zh", false},
      {zhaoSi, "zh", false},
      {"Zhang", "zh", true},
      {zhangSan, zhang, true},
      {zhaoSi, zhang, false},
      {"Zhang", zhang, false},
      {zhangSan, "Z", true},  // a capital, lower-cased like typing
      {"Zhang", "ZH", true},
      {zhang, "zs", false},  // the query runs past the end of the name
      {zhang, "z", true},
      {zhangSan, "zsx", false},
      {zhangSan, "s", false},  // from the first character only
      {zhangSan, "zS", true},
      {zhangSan + "1", "zs1", true},
      {zhangSan, "\xD5", true},       // half a character matches the byte
      {zhangSan, "z\xC8\xFD", true},  // an initial, then a character
      {zhangSan, "zt", false},
      {"a1-b", "a1-b", true},
      {"a1-b", "a1_b", false},
      {"007", "00", true},
      {"007", "07", false},
      {"", "", true},
      {"", "a", false},
      {zhangSan, "", true},
      {"\xD5", "z", false},      // a lead byte with nothing after it
      {"\xCB\xF1", "s", false},  // in the gap after s
      {"\xCB\xF1", "t", false},
      {"\xD1\xB8", "x", false},  // in the gap after x
      {"\xD1\xB8", "y", false},
      {"\xCB\xF0\xCB\xFA", "st", true},  // the last s, the first t
      {"\xD1\x88\xD1\xB9", "xy", true},  // the last x, the first y
      {"\xB0\xA1\xD7\xF9", "az", true},  // the first a, the last z
      {"\xA1\xA1", "a", false},          // a full-width space, below every range
      {"\x81\x40", "a", false},          // outside GB2312
      // 0x41 and 0x61 end two different characters: folding leaves both alone.
      {"\x81\x61", "\x81\x41", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContactMatches(FoldAsciiCaseByCharacter(c.name), FoldAsciiCaseByCharacter(c.query)), c.matches)
        << "name " << testing::PrintToString(c.name) << " query " << c.query;
  }
}

}  // namespace
}  // namespace folvane
