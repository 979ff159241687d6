#pragma once

#include <cstdint>
#include <string>

#include "system/clock.h"

// The texts of a row of the file list.
namespace folvane {

// A stored last-write time (FILETIME: 100-nanosecond steps since 1601-01-01, UTC) as
// "year-month-day:hour:minute:second" without leading zeros and without any time-zone
// conversion. A time the platform cannot turn into a calendar date shows all zeros.
std::string FileTimeText(std::uint64_t fileTime);
// The same time's calendar fields, as the file list shows them (all zeros where it shows
// zeros).
LocalTime FileTimeFields(std::uint64_t fileTime);

// A size in whole KB, rounded up: 0 bytes are 0 KB, 1 to 1024 bytes 1 KB.
std::string FileSizeText(std::uint64_t size);

}  // namespace folvane
