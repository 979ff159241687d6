#include "catalogue/statistics.h"

#include "system/codepage.h"
#include "system/format.h"

namespace folvane {

// Each line ends with a line feed followed by a carriage return, as the box has always
// shown it.
std::string StatisticsText(const CatalogueTotals& totals) {
  static const std::string format = Cp936(
      "统计信息\n\r系统共包含项目：\t\t\t%lld\n\r共有文件：\t\t\t\t%lld\n\r共计大小：\t\t\t\t%llu KB\n\r"
      "占用大小：\t\t\t\t%llu KB\n\r");
  return Format(format.c_str(), static_cast<long long>(totals.entries), static_cast<long long>(totals.files),
                static_cast<unsigned long long>(totals.totalBytes / 1024),
                static_cast<unsigned long long>(totals.storedBytes / 1024));
}

}  // namespace folvane
