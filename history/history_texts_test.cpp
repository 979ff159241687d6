#include "history/history_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

// The bytes the user's machine receives, spelled out: a slip in a constant cannot pass
// by being compared with itself.
TEST(HistoryTexts, AreTheseCodePage936Bytes) {
  EXPECT_EQ(
      Cp936(history_texts::kVersionsNotKept),
      std::string(
          "\xcc\xf5\xc4\xbf\xd2\xd1\xbe\xad\xb1\xa3\xb4\xe6\xa3\xac\xb5\xab\xb1\xbb\xcc\xe6\xbb\xbb\xbb\xf2\xc9\xbe\xb3"
          "\xfd\xb5\xc4\xbe\xc9\xb0\xe6\xb1\xbe\xc3\xbb\xc4\xdc\xb4\xe6\xc8\xeb\xc0\xfa\xca\xb7\xb0\xe6\xb1\xbe\xa3\xa8"
          "Data\\History"
          "\xa3\xa9\xa3\xac\xd2\xd4\xba\xf3\xce\xde\xb7\xa8\xbb\xd6\xb8\xb4\xd5\xe2\xd0\xa9\xbe\xc9\xb0\xe6\xb1\xbe\xa1"
          "\xa3"));
}

}  // namespace
}  // namespace folvane
