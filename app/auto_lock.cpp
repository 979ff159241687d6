/*
 * Counts hidden time from the first hidden tick and reports once it reaches the set minutes.
 */
#include "app/auto_lock.h"

namespace folvane {

void AutoLockTimer::SetMinutes(int minutes) {
  minutes_ = minutes < 0 ? 0 : minutes;
  hiddenSince_.reset();
}

bool AutoLockTimer::Tick(bool hidden, std::uint32_t ticks) {
  if (minutes_ == 0 || !hidden) {
    hiddenSince_.reset();
    return false;
  }
  if (!hiddenSince_) {
    hiddenSince_ = ticks;
    return false;
  }
  // Unsigned subtraction stays right across the tick wrap.
  const std::uint32_t elapsed = ticks - *hiddenSince_;
  return elapsed >= static_cast<std::uint32_t>(minutes_) * 60000u;
}

}  // namespace folvane
