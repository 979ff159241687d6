#include "password/password_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

// The bytes the user's machine receives, spelled out: a slip in a constant cannot pass
// by being compared with itself.
TEST(PasswordTexts, AreTheseCodePage936Bytes) {
  EXPECT_EQ(Cp936(password_texts::kWrongPassword), "\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3\xa3\xa1");
  EXPECT_EQ(Cp936(password_texts::kNotVerified),
            "\xc3\xdc\xc2\xeb\xce\xb4\xd1\xe9\xd6\xa4\xa3\xac\xb3\xcc\xd0\xf2\xbd\xab\xcd\xcb\xb3\xf6\xa3\xa1");
}

}  // namespace
}  // namespace folvane
