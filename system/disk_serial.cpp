/*
 * Queries the source until an answer other than NotNow comes, then keeps that serial, or an empty
 * text after Failed, for every later call.
 */
#include "system/disk_serial.h"

#include <utility>

namespace folvane {

const std::string& KeptDiskSerial::Get() {
  if (settled_) return kept_;
  DiskSerialAnswer answer = source_.Query();
  // NotNow leaves settled_ false, so the next Get asks again.
  if (answer.outcome == DiskSerialAnswer::Outcome::NotNow) return kept_;
  if (answer.outcome == DiskSerialAnswer::Outcome::Serial) kept_ = std::move(answer.serial);
  settled_ = true;
  return kept_;
}

}  // namespace folvane
