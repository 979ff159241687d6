#include "system/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

// One buffer serves a list of texts of every length in turn, longer ones before shorter
// ones: each comes out as Widen gives it, ended where it ends, nothing of the text before.
TEST(WideText, WidenIntoGivesWhatWidenGivesWithOneBufferForMany) {
  const std::vector<std::string> texts = {
      Cp936("张三的照片和文件"), "entry-00042", "", Cp936("条目"), "a", Cp936("Q12李四"), "entry-00042",
  };
  std::wstring buffer;
  for (const std::string& text : texts) {
    const std::wstring wide = WidenInto(text, buffer);
    EXPECT_EQ(wide, Widen(text)) << text;
  }
  EXPECT_EQ(std::wstring(WidenInto(Cp936("张三"), buffer)), L"\u5F20\u4E09");
}

}  // namespace
}  // namespace folvane
