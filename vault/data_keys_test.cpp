#include "vault/data_keys.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

// Id, content key and names key each come from the random source of their own: no two
// of them alike, none left zero, and a second pair shares nothing with the first.
TEST(MakeDataKeys, FillsEveryPartWithNewRandomBytes) {
  DataKeys first;
  DataKeys second;
  ASSERT_TRUE(MakeDataKeys(first));
  ASSERT_TRUE(MakeDataKeys(second));
  EXPECT_NE(first.id, KeyId{});
  EXPECT_NE(first.content, AesKey{});
  EXPECT_NE(first.names, AesKey{});
  EXPECT_NE(first.content, first.names);
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.content, second.content);
  EXPECT_NE(first.names, second.names);
}

}  // namespace
}  // namespace folvane
