#include "history/thinning.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace folvane {
namespace {

// 1601-01-01 was a Monday, so whole weeks of the count start on Mondays.
HistorySecond FloorDiv(HistorySecond value, HistorySecond step) {
  HistorySecond quotient = value / step;
  return (value % step != 0 && value < 0) ? quotient - 1 : quotient;
}

// The ladder's step and slot of a version: the newest version of each stays.
std::pair<int, HistorySecond> SlotOf(HistorySecond time, HistorySecond now) {
  const HistorySecond age = std::max<HistorySecond>(0, now - time);
  if (age < kEveryVersionAge) return {0, FloorDiv(time, kSlotSeconds)};
  if (age < kDailyVersionAge) return {1, FloorDiv(time, kDaySeconds)};
  return {2, FloorDiv(time, kWeekSeconds)};
}

// The index of the newest version of each file (the first on equal times).
std::map<std::size_t, std::size_t> NewestOfEachFile(const std::vector<ThinnedVersion>& versions) {
  std::map<std::size_t, std::size_t> newest;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    auto [at, added] = newest.try_emplace(versions[i].file, i);
    if (!added && versions[i].time > versions[at->second].time) at->second = i;
  }
  return newest;
}

}  // namespace

std::vector<bool> LadderKeeps(const std::vector<ThinnedVersion>& versions, HistorySecond now) {
  // Per file and slot, the newest version (the first on equal times).
  std::map<std::tuple<std::size_t, int, HistorySecond>, std::size_t> kept;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    auto [step, slot] = SlotOf(versions[i].time, now);
    auto [at, added] = kept.try_emplace({versions[i].file, step, slot}, i);
    if (!added && versions[i].time > versions[at->second].time) at->second = i;
  }
  std::vector<bool> keeps(versions.size(), false);
  for (const auto& [key, index] : kept) keeps[index] = true;
  return keeps;
}

std::vector<bool> ThinVersions(const std::vector<ThinnedVersion>& versions, HistorySecond now,
                               std::optional<std::uint64_t> cap) {
  std::vector<bool> keeps = LadderKeeps(versions, now);
  if (!cap) return keeps;

  // The bytes of the distinct blobs that kept versions need, and how many need each.
  std::map<Sha256Digest, std::size_t> users;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (keeps[i] && users[versions[i].hash]++ == 0) bytes += versions[i].size;
  }
  if (bytes <= *cap) return keeps;

  // Oldest first; each file's newest earlier version after all others.
  std::map<std::size_t, std::size_t> newest = NewestOfEachFile(versions);
  std::vector<bool> protectedVersion(versions.size(), false);
  for (const auto& [file, index] : newest) protectedVersion[index] = true;
  std::vector<std::size_t> order(versions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
    if (protectedVersion[left] != protectedVersion[right]) return !protectedVersion[left];
    return versions[left].time < versions[right].time;
  });
  for (std::size_t index : order) {
    if (bytes <= *cap) break;
    if (!keeps[index]) continue;
    keeps[index] = false;
    if (--users[versions[index].hash] == 0) bytes -= versions[index].size;
  }
  return keeps;
}

std::uint64_t StoreCap(std::uint64_t freeSpace, std::uint64_t largestBlob) {
  return std::max(freeSpace / 10, largestBlob);
}

bool DeletedHistoryExpired(HistorySecond deletedAt, HistorySecond now, std::optional<bool> binHoldsContainer) {
  return now - deletedAt >= kDeletedHistoryAge && binHoldsContainer == false;
}

}  // namespace folvane
