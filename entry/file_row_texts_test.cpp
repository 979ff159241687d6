/*
 * Checks the row texts against times built independently from Unix seconds and against the ends of
 * the FILETIME range, and checks the kilobyte rounding at its boundaries.
 */
#include "entry/file_row_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace folvane {
namespace {

// FILETIME of a UTC time, computed independently through Unix seconds.
constexpr std::uint64_t FileTimeOfUnixSeconds(std::uint64_t seconds) {
  // 11,644,473,600 seconds lie between 1601-01-01 and 1970-01-01.
  return (seconds + 11'644'473'600ull) * 10'000'000ull;
}

TEST(FileTimeText, ShowsUtcCalendarFieldsWithoutLeadingZeros) {
  struct Case {
    std::uint64_t fileTime;
    const char* text;
  };
  const std::vector<Case> cases = {
      {FileTimeOfUnixSeconds(1'299'334'029), "2011-3-5:14:7:9"},
      {FileTimeOfUnixSeconds(0), "1970-1-1:0:0:0"},
      {FileTimeOfUnixSeconds(951'782'400) + 9'999'999, "2000-2-29:0:0:0"},  // leap day; fractions dropped
      {FileTimeOfUnixSeconds(1'798'761'599), "2026-12-31:23:59:59"},
      {0, "1601-1-1:0:0:0"},
      {0x7FFFFFFFFFFFFFFFull, "30828-9-14:2:48:5"},
      {0x8000000000000000ull, "0-0-0:0:0:0"},  // beyond what the platform converts
      {~0ull, "0-0-0:0:0:0"},
  };
  // The message names the input, so a failing case can be told apart within the loop.
  for (const Case& c : cases) EXPECT_EQ(FileTimeText(c.fileTime), c.text) << c.fileTime;
}

TEST(FileSizeText, RoundsUpToWholeKilobytes) {
  struct Case {
    std::uint64_t size;
    const char* text;
  };
  // 268,435,455 bytes is one short of 256 MB and still rounds up to 262144 KB.
  for (const Case& c : {Case{0, "0 KB"}, Case{1, "1 KB"}, Case{1024, "1 KB"}, Case{1025, "2 KB"}, Case{1536, "2 KB"},
                        Case{268'435'455, "262144 KB"}, Case{0xFFFFFFFFull, "4194304 KB"}}) {
    EXPECT_EQ(FileSizeText(c.size), c.text) << c.size;
  }
}

}  // namespace
}  // namespace folvane
