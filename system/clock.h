#pragma once

#include <cstdint>

// The time seam: the local wall-clock time to the second, and the tick count the
// reminders measure intervals with. Tests put a fake clock in its place.
namespace folvane {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds since the system started, wrapping after 2^32 (about 49.7 days).
  virtual std::uint32_t TickCount() = 0;
};

// The platform's clock.
Clock& SystemClock();

}  // namespace folvane
