/*
 * Supplies the program's clock on POSIX: local wall-clock fields, and a 32-bit millisecond tick
 * from the boot clock, through one shared PosixClock.
 */
#include <time.h>

#include "system/clock.h"

namespace folvane {
namespace {

class PosixClock final : public Clock {
 public:
  LocalTime Now() override {
    time_t now = time(nullptr);
    struct tm fields {};
    localtime_r(&now, &fields);
    return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                     fields.tm_hour,        fields.tm_min,     fields.tm_sec};
  }
  // Like the Windows tick count: milliseconds since boot, kept to 32 bits.
  std::uint32_t TickCount() override {
    struct timespec since {};
    clock_gettime(CLOCK_BOOTTIME, &since);
    std::uint64_t milliseconds = static_cast<std::uint64_t>(since.tv_sec) * 1000 + since.tv_nsec / 1000000;
    // The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(milliseconds);
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace folvane
