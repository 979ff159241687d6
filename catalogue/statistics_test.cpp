/*
 * Compares the whole statistics text with an expected text laid out the same way, so each case
 * gives only its four figures; no case has unreadable entries, so the extra line never appears.
 */
#include "catalogue/statistics.h"

#include <gtest/gtest.h>

#include "system/codepage.h"

namespace folvane {
namespace {

// Converted to code page 936 as a whole, as the function's result is.
std::string Expected(const char* entries, const char* files, const char* total, const char* stored) {
  return Cp936(std::string("统计信息\n\r系统共包含项目：\t\t\t") + entries + "\n\r共有文件：\t\t\t\t" + files +
               "\n\r共计大小：\t\t\t\t" + total + " KB\n\r占用大小：\t\t\t\t" + stored + " KB\n\r");
}

TEST(StatisticsText, ShowsWholeKilobytesWithTheRemainderDropped) {
  EXPECT_EQ(StatisticsText({}), Expected("0", "0", "0", "0"));
  // 1023 bytes is under one KB and shows as 0; 2047 shows as 1, not 2.
  EXPECT_EQ(StatisticsText({1, 1, 1023, 1023}), Expected("1", "1", "0", "0"));
  EXPECT_EQ(StatisticsText({1, 1, 1024, 2047}), Expected("1", "1", "1", "1"));
  // 3 GiB and 5 TiB do not fit 32 bits.
  EXPECT_EQ(StatisticsText({2, 40, 3ull << 30, 5ull << 40}), Expected("2", "40", "3145728", "5368709120"));
}

}  // namespace
}  // namespace folvane
