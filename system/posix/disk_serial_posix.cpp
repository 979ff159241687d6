#include <utility>

#include "system/disk_serial.h"
#include "system/posix/native_disk_serial.h"

namespace folvane {
namespace {

std::string& NativeDiskSerial() {
  static std::string serial;
  return serial;
}

}  // namespace

void SetNativeDiskSerial(std::string serial) { NativeDiskSerial() = std::move(serial); }

const std::string& GetDiskSerial() { return NativeDiskSerial(); }

}  // namespace folvane
