#pragma once

#include <cstdint>
#include <optional>

// When an encrypted archive locks by itself: once the main window has stayed hidden for
// the minutes of the setting (0: never). The window tells at each of its ticks whether
// it is hidden; the minutes count from the first tick that found it hidden.
namespace folvane {

class AutoLockTimer {
 public:
  void SetMinutes(int minutes);
  int Minutes() const { return minutes_; }
  // True when the archive is to lock now. ticks: the system's millisecond tick count,
  // which wraps after 2^32.
  bool Tick(bool hidden, std::uint32_t ticks);
  // After a lock or an unlock: the count starts again.
  void Reset() { hiddenSince_.reset(); }

 private:
  int minutes_ = 15;
  std::optional<std::uint32_t> hiddenSince_;
};

}  // namespace folvane
