#pragma once

#include <string>

#include "system/machine_stamps.h"

// The machines the readers' tests run on, as the native seam sets them
// (system/posix/native_disk_serial.h).
namespace folvane {

// Two disks: a card reader listed first, and the disk of the program folder,
// "LOCAL-DISK", whose stamp new files get.
inline MachineStamps TwoDiskMachine() {
  return StampsOfMedia({{"USB-CARD", "\\\\.\\PHYSICALDRIVE1"}, {"LOCAL-DISK", "\\\\.\\PHYSICALDRIVE0"}},
                       "\\\\.\\PHYSICALDRIVE0");
}

// The query has not answered yet.
inline MachineStamps PendingMachine() { return MachineStamps{}; }

// The query answered without any serial, or never answered: the zero stamp is local.
inline MachineStamps NoSerialMachine() { return StampsOfMedia({}, ""); }

}  // namespace folvane
