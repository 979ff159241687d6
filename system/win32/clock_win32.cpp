/*
 * Supplies the program's clock from Windows: local wall time from GetLocalTime and a millisecond
 * count from GetTickCount, through one function-static instance.
 */
#include <windows.h>

#include "system/clock.h"

namespace folvane {
namespace {

class Win32Clock final : public Clock {
 public:
  LocalTime Now() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }
  // A 32-bit millisecond count; it wraps to zero after about 49.7 days.
  std::uint32_t TickCount() override { return GetTickCount(); }
};

}  // namespace

Clock& SystemClock() {
  static Win32Clock clock;
  return clock;
}

}  // namespace folvane
