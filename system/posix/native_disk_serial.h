#pragma once

#include <string>

#include "system/machine_stamps.h"

// Native builds have no management service: tests, fuzzers and benchmarks say which
// disks the machine has. It has none (NoSerial) until set.
namespace folvane {

// One disk with that serial, as a fresh run knows it; an empty serial is NoSerial.
void SetNativeDiskSerial(std::string serial);
// The knowledge of a fresh run: also forgets a zero stamp an earlier write noted.
void SetNativeMachine(const MachineStamps& machine);
// The query of this run answers now (a run that was Pending learns its disks).
void SettleNativeMachine(const MachineStamps& machine);

}  // namespace folvane
