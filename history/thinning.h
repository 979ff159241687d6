#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/history_index.h"
#include "system/crypto.h"

// Which earlier versions the store keeps. Every version of the last 24 hours, at most
// one per five minutes; then one a day for 30 days; then one a week: of the versions of
// one file that fall into one five-minute slot, one day or one week (counted on the
// local wall clock, weeks from Monday), the newest stays. Over the cap, versions go
// oldest first, and the newest earlier version of each file only when nothing else is
// left to go.
namespace folvane {

inline constexpr HistorySecond kSlotSeconds = 5 * 60;
inline constexpr HistorySecond kDaySeconds = 24 * 60 * 60;
inline constexpr HistorySecond kWeekSeconds = 7 * kDaySeconds;
// Versions younger than this keep a five-minute slot each.
inline constexpr HistorySecond kEveryVersionAge = kDaySeconds;
// Versions younger than this (and older than a day) keep a day each; older ones a week.
inline constexpr HistorySecond kDailyVersionAge = 30 * kDaySeconds;
// A deleted entry's history stays at least this long.
inline constexpr HistorySecond kDeletedHistoryAge = 30 * kDaySeconds;

// One earlier version: the file it belongs to (any number that tells files apart), the
// time it came to be, and the blob it needs.
struct ThinnedVersion {
  std::size_t file = 0;
  HistorySecond time = 0;
  Sha256Digest hash{};
  std::uint64_t size = 0;
};

// For each version, whether the ladder keeps it. Versions from the future (the clock was
// set back) count as of now.
std::vector<bool> LadderKeeps(const std::vector<ThinnedVersion>& versions, HistorySecond now);

// The ladder, then the cap on the bytes of the distinct blobs that the kept versions
// need. No cap: only the ladder.
std::vector<bool> ThinVersions(const std::vector<ThinnedVersion>& versions, HistorySecond now,
                               std::optional<std::uint64_t> cap);

// The cap of a store: a tenth of the free space of its disk, at least the largest blob
// it holds.
std::uint64_t StoreCap(std::uint64_t freeSpace, std::uint64_t largestBlob);

// Whether a deleted entry's history may go: after 30 days, and only once the Recycle
// Bin no longer holds the entry's container. A bin that cannot be asked (none) is taken
// to hold it, and the cap alone then trims that history.
bool DeletedHistoryExpired(HistorySecond deletedAt, HistorySecond now, std::optional<bool> binHoldsContainer);

}  // namespace folvane
