/*
 * Keeps one process-wide MachineKnowledge behind a static that is built on first use with the
 * stamps of no media. SetNativeMachine replaces that object with a fresh one, SettleNativeMachine
 * sets stamps on the current one, and TheMachine returns a reference to whichever object is
 * current.
 */
#include <memory>

#include "system/machine_stamps.h"
#include "system/posix/native_disk_serial.h"

namespace folvane {
namespace {

// Never asked: the knowledge is only ever set.
class NoMedia final : public MediaSource {
 public:
  MediaAnswer Query() override { return {}; }
};

NoMedia none;

std::unique_ptr<MachineKnowledge>& NativeMachine() {
  static std::unique_ptr<MachineKnowledge> knowledge = [] {
    auto made = std::make_unique<MachineKnowledge>(none, 0);
    made->Set(StampsOfMedia({}, ""));
    return made;
  }();
  return knowledge;
}

}  // namespace

void SetNativeDiskSerial(std::string serial) { SetNativeMachine(StampsOfMedia({{std::move(serial), ""}}, "")); }

void SetNativeMachine(const MachineStamps& machine) {
  // Building a new object rather than calling Set drops whatever the previous one held.
  NativeMachine() = std::make_unique<MachineKnowledge>(none, 0);
  NativeMachine()->Set(machine);
}

void SettleNativeMachine(const MachineStamps& machine) { NativeMachine()->Set(machine); }

MachineKnowledge& TheMachine() { return *NativeMachine(); }

}  // namespace folvane
