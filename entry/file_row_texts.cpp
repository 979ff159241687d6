/*
 * Turns a stored FILETIME into UTC calendar fields and text, and a byte count into whole
 * kilobytes, for a row of the file list. FileTimeText formats the fields that FileTimeFields
 * computes through CivilFromDays.
 */
#include "entry/file_row_texts.h"

#include "system/format.h"

namespace folvane {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysBefore1970 = 134'774;

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar.
CivilDate CivilFromDays(std::int64_t days) {
  // Counting from 0000-03-01 (719,468 days before 1970) puts each leap day at the end of a year,
  // and 400-year eras of 146,097 days repeat exactly. For days = 0: dayOfEra = 135080, yearOfEra =
  // 369, dayOfYear = 306, shiftedMonth = 10, so day 1, month 1 and year 369 + 1600 + 1 = 1970,
  // since January and February belong to the next year.
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string FileTimeText(std::uint64_t fileTime) {
  const LocalTime time = FileTimeFields(fileTime);
  return Format("%d-%d-%d:%d:%d:%d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

LocalTime FileTimeFields(std::uint64_t fileTime) {
  // The platform's conversion refuses times with the top bit set.
  if (fileTime >> 63) return {};
  // Integer division drops the fraction of a second; the value is below 2^63 here, so seconds and
  // secondOfDay are never negative.
  const auto seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
  const std::int64_t days = seconds / kSecondsPerDay;
  const std::int64_t secondOfDay = seconds % kSecondsPerDay;
  const CivilDate date = CivilFromDays(days - kDaysBefore1970);
  return {static_cast<int>(date.year),
          static_cast<int>(date.month),
          static_cast<int>(date.day),
          static_cast<int>(secondOfDay / 3600),
          static_cast<int>(secondOfDay / 60 % 60),
          static_cast<int>(secondOfDay % 60)};
}

std::string FileSizeText(std::uint64_t size) {
  // Adding 1023 rounds up: 1025 bytes give 2048 / 1024 = 2 KB.
  return Format("%llu KB", static_cast<unsigned long long>((size + 1023) / 1024));
}

}  // namespace folvane
