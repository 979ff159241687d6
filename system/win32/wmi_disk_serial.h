#pragma once

#include <ostream>
#include <string>

#include "system/disk_serial.h"

// The disk serial through the management service over COM: Win32_PhysicalMedia, the
// first object only, its "SerialNumber". Each query initialises COM for the calling
// thread and uninitialises it before it returns. The diagnostic lines go to the two
// streams (standard output in the program, which a windowed process does not have).
namespace folvane {

class WmiDiskSerial final : public DiskSerialSource {
 public:
  WmiDiskSerial(std::ostream& out, std::wostream& wideOut) : out_(out), wideOut_(wideOut) {}

  // One query. A thread in another COM apartment cannot ask (NotNow); every other
  // failure is the machine's.
  DiskSerialAnswer Query() override;

 private:
  std::ostream& out_;
  std::wostream& wideOut_;
};

}  // namespace folvane
