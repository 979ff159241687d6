#include "catalogue/catalogue_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

// The bytes the user's machine receives, spelled out: a slip in a constant cannot pass
// by being compared with itself.
TEST(CatalogueTexts, AreTheseCodePage936Bytes) {
  EXPECT_EQ(Cp936(catalogue_texts::kEntryExists),
            "\xcc\xf5\xc4\xbf\xd2\xd1\xbe\xad\xb4\xe6\xd4\xda\xa3\xac\xb2\xbb\xc4\xdc\xd6\xd8\xb8\xb4\xbd\xa8\xc1\xa2"
            "\xa3\xa1");
  EXPECT_EQ(Cp936(catalogue_texts::kDeleteQuestion),
            "\xc8\xb7\xb6\xa8\xd2\xaa\xc9\xbe\xb3\xfd\x25\x73\xc3\xb4\xa3\xbf");
  // The ellipsis of a command that opens a window is one character of its own.
  EXPECT_EQ(Cp936(catalogue_texts::kFileHistoryCommand), "\xc0\xfa\xca\xb7\xb0\xe6\xb1\xbe\xa1\xad");
}

}  // namespace
}  // namespace folvane
