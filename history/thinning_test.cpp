#include "history/thinning.h"

#include <gtest/gtest.h>

#include <string>

namespace folvane {
namespace {

constexpr HistorySecond kMinute = 60;
constexpr HistorySecond kHour = 60 * kMinute;
// Tuesday 2024-03-05 08:07:00.
const HistorySecond kNow = HistorySecondOf(2024, 3, 5, 8, 7, 0);

Sha256Digest DigestOf(std::uint8_t n) {
  Sha256Digest digest{};
  digest[0] = n;
  return digest;
}

// One file's versions at the given times before now; each its own blob of `size` bytes.
std::vector<ThinnedVersion> VersionsAt(const std::vector<HistorySecond>& ages, std::uint64_t size = 10) {
  std::vector<ThinnedVersion> versions;
  for (std::size_t i = 0; i < ages.size(); ++i) {
    versions.push_back({0, kNow - ages[i], DigestOf(static_cast<std::uint8_t>(i)), size});
  }
  return versions;
}

std::string Kept(const std::vector<bool>& keeps) {
  std::string text;
  for (bool keep : keeps) text += keep ? 'K' : '-';
  return text;
}

// The ladder as a table: the ages of one file's versions (newest first) and which stay.
TEST(Thinning, KeepsTheLadderOfFiveMinutesDaysAndWeeks) {
  struct Case {
    const char* what;
    std::vector<HistorySecond> ages;
    const char* kept;
  };
  // 08:07 now: 08:05:00 and 08:06:59 share the slot 08:05-08:10; 08:04:59 is the slot before.
  const Case cases[] = {
      {"one version", {kHour}, "K"},
      {"two in one five-minute slot: the newer", {1 * kMinute, 2 * kMinute - 1}, "K-"},
      {"slots on the clock, not by age", {kMinute, 3 * kMinute}, "KK"},
      {"a slot each within the day", {kMinute, 6 * kMinute, 11 * kMinute, 23 * kHour}, "KKKK"},
      {"a day each after the first day", {25 * kHour, 26 * kHour, 49 * kHour, 57 * kHour}, "K-KK"},
      {"the day's step starts at 24 hours", {24 * kHour - 1, 24 * kHour}, "KK"},
      {"same calendar day, across the 24 hours", {23 * kHour, 24 * kHour + kMinute, 24 * kHour + 2 * kMinute}, "KK-"},
      {"a week each after 30 days", {31 * 24 * kHour, 32 * 24 * kHour, 40 * 24 * kHour}, "K-K"},
      {"the week starts on Monday", {36 * 24 * kHour, 36 * 24 * kHour + 9 * kHour, 37 * 24 * kHour}, "KK-"},
      {"a version from the future counts as now", {-kHour, -kHour + kMinute}, "K-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(LadderKeeps(VersionsAt(c.ages), kNow)), c.kept) << c.what;
}

// The ladder's slots belong to each file: two files' versions in one slot both stay.
TEST(Thinning, EachFileHasItsOwnLadder) {
  std::vector<ThinnedVersion> versions = {{0, kNow - kMinute, DigestOf(1), 1},
                                          {1, kNow - kMinute, DigestOf(2), 1},
                                          {0, kNow - kMinute - 30, DigestOf(3), 1}};
  EXPECT_EQ(Kept(LadderKeeps(versions, kNow)), "KK-");
}

// Over the cap the oldest go first, the newest earlier version of each file last; a blob
// that several versions share costs once and is freed with the last of them.
TEST(Thinning, TheCapTakesTheOldestFirstAndEachFilesNewestLast) {
  struct Case {
    const char* what;
    std::vector<ThinnedVersion> versions;
    std::uint64_t cap;
    const char* kept;
  };
  const HistorySecond day = 24 * kHour;
  const Case cases[] = {
      {"under the cap: the ladder alone", VersionsAt({kHour, 2 * day, 40 * day}), 30, "KKK"},
      {"the oldest step goes first", VersionsAt({kHour, 2 * day, 40 * day}), 20, "KK-"},
      {"then the next", VersionsAt({kHour, 2 * day, 40 * day}), 10, "K--"},
      {"and goes when nothing else fits", VersionsAt({kHour, 2 * day}), 5, "--"},
      {"another file's newest outlasts an older version of this one",
       {{0, kNow - kHour, DigestOf(1), 10},
        {0, kNow - 2 * day, DigestOf(2), 10},
        {1, kNow - 50 * day, DigestOf(3), 10}},
       20,
       "K-K"},
      {"a shared blob is freed with its last version",
       {{0, kNow - kHour, DigestOf(1), 10}, {1, kNow - 2 * day, DigestOf(2), 10}, {0, kNow - 3 * day, DigestOf(2), 10}},
       10,
       "K--"},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(ThinVersions(c.versions, kNow, c.cap)), c.kept) << c.what;
  EXPECT_EQ(Kept(ThinVersions(VersionsAt({kHour, kHour + 10}), kNow, std::nullopt)), "K-");
}

TEST(Thinning, TheCapIsATenthOfTheFreeSpaceAndAtLeastTheLargestBlob) {
  EXPECT_EQ(StoreCap(1000, 5), 100u);
  EXPECT_EQ(StoreCap(1000, 300), 300u);
  EXPECT_EQ(StoreCap(0, 0), 0u);
}

TEST(Thinning, ADeletedEntrysHistoryGoesAfterThirtyDaysOnceTheBinLetsGo) {
  const HistorySecond day = 24 * kHour;
  struct Case {
    HistorySecond age;
    std::optional<bool> binHolds;
    bool expired;
  };
  const Case cases[] = {
      {29 * day, false, false}, {30 * day, false, true},          {30 * day, true, false},
      {400 * day, true, false}, {400 * day, std::nullopt, false}, {400 * day, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeletedHistoryExpired(kNow - c.age, kNow, c.binHolds), c.expired)
        << c.age / day << " " << (c.binHolds ? *c.binHolds : -1);
  }
}

}  // namespace
}  // namespace folvane
