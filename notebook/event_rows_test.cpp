/*
 * Tests of the list row texts: interval rounding at the edges of a minute, and the six columns of
 * one event.
 */
#include "notebook/event_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

TEST(EventRows, IntervalsInWholeMinutesAndAtLeastOne) {
  const std::vector<std::pair<std::uint32_t, const char*>> cases = {
      {0, "1分钟"},      {5000, "1分钟"},   {30000, "1分钟"},    {90000, "1分钟"},
      {120000, "2分钟"}, {300000, "5分钟"}, {1800000, "30分钟"}, {0xFFFFFFFF, "71582分钟"},
  };
  for (auto [interval, text] : cases) EXPECT_EQ(IntervalText(interval), Cp936(text)) << interval;
}

TEST(EventRows, EveryColumnOfARow) {
  NoteEvent event;
  event.name = Cp936("会议");
  event.content = "a\r\nb";
  event.start = {2024, 3, 5, 8, 7};
  // A three-digit year must still be padded to four digits, and the line break in the content
  // passes through unchanged.
  event.end = {812, 12, 31, 0, 0};
  event.repeatMode = kStartDay;
  event.interval = 300000;
  auto row = EventRowTexts(event);
  EXPECT_EQ(row[0], Cp936("会议"));
  EXPECT_EQ(row[1], "a\r\nb");
  EXPECT_EQ(row[2], "2024-03-05 08:07");
  EXPECT_EQ(row[3], "0812-12-31 00:00");
  // "一次" whatever the repeat mode.
  EXPECT_EQ(row[4], "\xD2\xBB\xB4\xCE");
  EXPECT_EQ(row[5], Cp936("5分钟"));
}

}  // namespace
}  // namespace folvane
