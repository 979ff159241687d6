#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// What the statistics box counts over every entry.
struct CatalogueTotals {
  std::int64_t entries = 0;
  std::int64_t files = 0;
  std::uint64_t totalBytes = 0;   // the files' own lengths
  std::uint64_t storedBytes = 0;  // what the containers hold for them
  // Entries among them whose container could not be read: their files are not counted.
  std::int64_t unreadable = 0;
};

// The text of the statistics box. Sizes are shown in whole KB, the remainder dropped;
// the sums are 64-bit, so archives of 2 GiB and more are shown as they are. A line
// for the entries that could not be read follows only when there are any.
std::string StatisticsText(const CatalogueTotals& totals);

}  // namespace folvane
