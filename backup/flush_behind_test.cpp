#include "backup/flush_behind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folvane {
namespace {

// More steps than may wait at once: they all run, in the order given, also those after a
// failure (they close what they hold), and the first failure is the one told.
TEST(FlushBehindTest, EveryStepRunsInOrderAndTheFirstFailureIsKept) {
  std::vector<int> ran;
  FlushBehind behind(2);
  for (int step = 0; step < 40; ++step) {
    behind.Add("file-" + std::to_string(step), [&ran, step]() -> FileStatus {
      ran.push_back(step);
      if (step == 7) return FileError{28};
      if (step == 20) return FileError{5};
      return {};
    });
  }
  FileStatus waited = behind.Wait();
  ASSERT_FALSE(waited.ok());
  EXPECT_EQ(waited.error().code, 28u);
  EXPECT_EQ(behind.failedPath(), "file-7");
  EXPECT_FALSE(behind.failure().ok());
  std::vector<int> expected;
  for (int step = 0; step < 40; ++step) expected.push_back(step);
  EXPECT_EQ(ran, expected);
}

TEST(FlushBehindTest, StepsGivenAfterAWaitRunAndTheDestructorWaitsForThem) {
  std::vector<int> ran;
  {
    FlushBehind behind(1);
    behind.Add("first", [&] { return ran.push_back(1), FileStatus(); });
    EXPECT_TRUE(behind.Wait().ok());
    EXPECT_EQ(ran, std::vector<int>{1});
    behind.Add("second", [&] { return ran.push_back(2), FileStatus(); });
    behind.Add("third", [&] { return ran.push_back(3), FileStatus(); });
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace folvane
