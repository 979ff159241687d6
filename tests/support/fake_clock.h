#pragma once

#include <cstdint>

#include "system/clock.h"

namespace folvane {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
 public:
  LocalTime Now() override { return now; }
  std::uint32_t TickCount() override { return ticks; }

  LocalTime now{2024, 3, 5, 8, 7, 0};
  std::uint32_t ticks = 0;
};

}  // namespace folvane
