/*
 * Turns a disk serial into a fixed owner stamp, cut at its first zero byte and at 255 bytes;
 * MakeOwnerStamp returns MachineForFiles' written stamp.
 */
#include "system/owner_stamp.h"

#include <algorithm>

#include "system/machine_stamps.h"

namespace folvane {

OwnerStamp StampOfSerial(std::string_view serial) {
  std::string_view text = serial.substr(0, serial.find('\0'));
  text = text.substr(0, kOwnerStampSize - 1);
  OwnerStamp stamp{};
  std::copy(text.begin(), text.end(), stamp.begin());
  return stamp;
}

OwnerStamp MakeOwnerStamp() { return MachineForFiles().written; }

}  // namespace folvane
