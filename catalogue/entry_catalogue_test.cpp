#include "catalogue/entry_catalogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

TEST(IsEntryFile, AcceptsFilesEndingInDpgInAnyCase) {
  struct Case {
    std::string name;
    bool isFolder;
    bool entry;
  };
  const std::vector<Case> cases = {
      {"x.dpg", false, true},       {"x.DPG", false, true},      {"x.Dpg", false, true},
      {".dpg", false, true},        {"x.dpg.bak", false, false}, {"y.dpg", true, false},
      {"dpg", false, false},        {"pg", false, false},        {"", false, false},
      {"Events.dat", false, false}, {"Pass", false, false},      {"AddresList.dat", false, false},
      {".", true, false},           {"..", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEntryFile(c.name, c.isFolder), c.entry) << c.name;
  EXPECT_EQ(EntryNameOf("x.DPG"), "x");
  EXPECT_EQ(EntryNameOf(".dpg"), "");
}

TEST(FoldedNameMatches, FoldsAsciiAndMatchesRunsOfBytes) {
  const std::string ab = FoldAsciiCase("AB");
  EXPECT_EQ(ab, "ab");
  EXPECT_TRUE(FoldedNameMatches(FoldAsciiCase("xaby"), ab));
  EXPECT_TRUE(FoldedNameMatches(FoldAsciiCase("XAB1"), ab));
  EXPECT_FALSE(FoldedNameMatches(FoldAsciiCase("a-b"), ab));
  EXPECT_TRUE(FoldedNameMatches(FoldAsciiCase("anything"), ""));

  const std::string archive = Cp936("档案");
  EXPECT_TRUE(FoldedNameMatches(FoldAsciiCase(Cp936("我的档案2024")), archive));
  EXPECT_FALSE(FoldedNameMatches(FoldAsciiCase(Cp936("档期")), archive));

  // 档 is B5 B5 and 案 is B0 B8; the byte run B5 B0 spans the two characters.
  EXPECT_TRUE(FoldedNameMatches(FoldAsciiCase(Cp936("档案")), std::string("\xB5\xB0")));

  // Folding works on bytes: the second byte of 亚 (D1 C7) is no letter, but the second
  // byte of some characters is, and it is folded like any other byte.
  EXPECT_EQ(FoldAsciiCase("\x81"
                          "A"),
            "\x81"
            "a");
}

}  // namespace
}  // namespace folvane
