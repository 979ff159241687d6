#include "entry/entry_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

// The bytes the user's machine receives, spelled out: a slip in a constant cannot pass
// by being compared with itself.
TEST(EntryTexts, AreTheseCodePage936Bytes) {
  EXPECT_EQ(Cp936(entry_texts::kCloseOpenedFilesFirst),
            "\xc7\xeb\xcf\xc8\xb9\xd8\xb1\xd5\xb4\xf2\xbf\xaa\xb5\xc4\xce\xc4\xbc\xfe\xb2\xa2\xb5\xe3\xbb\xf7\xa1\xb0"
            "\xb1\xa3\xb4\xe6\xce\xc4\xbc\xfe\xb8\xfc\xb8\xc4\xa1\xb1\xa3\xa1");
  EXPECT_EQ(Cp936(entry_texts::kForeignOwner),
            "\xce\xc4\xbc\xfe\xb7\xc7\xb1\xbe\xb5\xd8\xd3\xc3\xbb\xa7\xbd\xa8\xc1\xa2\xa3\xac\xc4\xfa\xc3\xbb\xd3\xd0"
            "\xc8\xa8\xcf\xde\xb2\xe9\xbf\xb4\xa3\xa1");
}

}  // namespace
}  // namespace folvane
