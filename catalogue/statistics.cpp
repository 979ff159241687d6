/*
 * Fills a code page 936 format with the entry and file counts and the two byte sums in KB, and
 * appends a second formatted line only when some entries could not be read.
 */
#include "catalogue/statistics.h"

#include "catalogue/catalogue_texts.h"

#include "system/codepage.h"
#include "system/format.h"

namespace folvane {

std::string StatisticsText(const CatalogueTotals& totals) {
  // Converted once, on the first call, and reused by every later call.
  static const std::string format = Cp936(catalogue_texts::kStatistics);
  // Integer division drops the remainder: 2047 bytes shows as 1 KB, and 1023 bytes as 0.
  return Format(format.c_str(), static_cast<long long>(totals.entries), static_cast<long long>(totals.files),
                static_cast<unsigned long long>(totals.totalBytes / 1024),
                static_cast<unsigned long long>(totals.storedBytes / 1024)) +
         (totals.unreadable > 0
              ? Format(Cp936(catalogue_texts::kStatisticsUnreadable).c_str(), static_cast<long long>(totals.unreadable))
              : std::string());
}

}  // namespace folvane
