/*
 * Feeds AutoLockTimer sequences of hidden flags and tick counts, checking on each tick whether it
 * locks.
 */
#include "app/auto_lock.h"

#include <gtest/gtest.h>

#include <vector>

namespace folvane {
namespace {

constexpr std::uint32_t kMinute = 60000;

struct Seen {
  bool hidden;
  std::uint32_t ticks;
  bool locks;
};

TEST(AutoLockTimer, LocksOnceTheWindowHasStayedHiddenForTheMinutes) {
  struct Case {
    const char* name;
    int minutes;
    std::vector<Seen> ticks;
  };
  // In the wrap case the count starts at 2^32 − 1001, so kMinute − 1001 comes exactly one minute
  // later and kMinute − 1002 one millisecond short. With 0 minutes, no tick locks however large.
  const Case cases[] = {
      {"hidden the whole time",
       15,
       {{true, 1000, false}, {true, 1000 + 15 * kMinute - 1, false}, {true, 1000 + 15 * kMinute, true}}},
      {"shown in between starts the count again",
       15,
       {{true, 0, false},
        {true, 14 * kMinute, false},
        {false, 14 * kMinute + 1, false},
        {true, 15 * kMinute, false},
        {true, 29 * kMinute, false},
        {true, 30 * kMinute, true}}},
      {"never while shown", 1, {{false, 0, false}, {false, 60 * kMinute, false}}},
      {"0 is never", 0, {{true, 0, false}, {true, 0xFFFFFFF0u, false}}},
      {"across the tick count's wrap",
       1,
       {{true, 0xFFFFFFFFu - 1000, false}, {true, kMinute - 1002, false}, {true, kMinute - 1001, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoLockTimer timer;
    timer.SetMinutes(c.minutes);
    for (const Seen& seen : c.ticks) EXPECT_EQ(timer.Tick(seen.hidden, seen.ticks), seen.locks) << seen.ticks;
  }
}

// A lock or unlock, or new minutes, count afresh from the next hidden tick.
TEST(AutoLockTimer, CountsAfreshAfterAResetOrNewMinutes) {
  AutoLockTimer timer;
  timer.SetMinutes(5);
  EXPECT_FALSE(timer.Tick(true, 0));
  timer.Reset();
  // The Reset cleared the start, so this tick starts the count afresh and 10 minutes is exactly
  // five minutes after it.
  EXPECT_FALSE(timer.Tick(true, 5 * kMinute));
  EXPECT_TRUE(timer.Tick(true, 10 * kMinute));
  timer.SetMinutes(10);
  // SetMinutes also clears the start, so the count runs from here and the lock comes at 20
  // minutes.
  EXPECT_FALSE(timer.Tick(true, 10 * kMinute));
  EXPECT_FALSE(timer.Tick(true, 19 * kMinute));
  EXPECT_TRUE(timer.Tick(true, 20 * kMinute));
}

}  // namespace
}  // namespace folvane
