// The events file against arbitrary bytes: the reader never reads or allocates beyond
// them, makes no event that the bytes do not hold whole, and what it read is written and
// read back unchanged. Then the whole load and save of the store run on the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "notebook/events_file.h"
#include "system/posix/native_disk_serial.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/silent_user_interface.h"

namespace folvane {
namespace {

// The serial that the seed corpus uses for "this machine".
constexpr char kFuzzSerial[] = "FUZZ-DISK";
constexpr std::size_t kSmallestRecord = 33;

bool SameEvent(const NoteEvent& a, const NoteEvent& b) {
  return a.name == b.name && a.content == b.content && MinuteKey(a.start) == MinuteKey(b.start) &&
         MinuteKey(a.end) == MinuteKey(b.end) && a.repeatMode == b.repeatMode && a.interval == b.interval &&
         a.remind == b.remind;
}

// The whole load and save of the store on the bytes.
void LoadAndSave(std::string_view bytes, const MachineStamps& machine, FakeClock& clock) {
  const bool whole = DecodeEventsFile(bytes, machine, clock).verdict == DecodedEvents::Verdict::Readable;
  MemoryFiles files;
  files.files[kEventsFile] = std::string(bytes);
  SilentUserInterface ui;
  EventsStore store(files, ui, clock);
  EventList loaded;
  store.LoadEvents(loaded);
  store.SaveEvents(loaded);
  auto added = std::make_unique<NoteEvent>();
  AssignEvent(*added, "added", "", {2024, 3, 5, 8, 0}, {2024, 3, 5, 9, 0}, kWholePeriod, 60000, 0, clock);
  loaded.Append(std::move(added));
  store.SaveEvents(loaded);
  // A file that was not loaded whole is never lost: it stays in place when nothing may
  // be saved over it, or is kept aside byte for byte.
  if (!store.SavesAllowed() && files.files[kEventsFile] != bytes) __builtin_trap();
  if (!store.DamagedCopy().empty() && files.files[store.DamagedCopy()] != bytes) __builtin_trap();
  if (!store.RefusedCopy().empty() && files.files[store.RefusedCopy()] != bytes) __builtin_trap();
  if (!whole && store.SavesAllowed() && store.DamagedCopy().empty() && store.RefusedCopy().empty()) __builtin_trap();
}

}  // namespace
}  // namespace folvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  static const bool serialSet = (SetNativeDiskSerial(kFuzzSerial), true);
  (void)serialSet;
  const OwnerStamp local = StampOfSerial(kFuzzSerial);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FakeClock clock;

  DecodedEvents decoded = DecodeEventsFile(bytes, local, clock);
  bool read =
      decoded.verdict == DecodedEvents::Verdict::Readable || decoded.verdict == DecodedEvents::Verdict::Truncated;
  if (!read && !decoded.events.empty()) __builtin_trap();
  if (decoded.events.size() * kSmallestRecord > size) __builtin_trap();

  EventList events;
  events.reservedWord = decoded.reservedWord;
  events.ReplaceWithLoaded(std::move(decoded.events));
  DecodedEvents reread = DecodeEventsFile(EncodeEventsFile(local, events), local, clock);
  if (reread.verdict != DecodedEvents::Verdict::Readable || reread.events.size() != events.Count() ||
      reread.reservedWord != events.reservedWord) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < events.Count(); ++i) {
    if (!SameEvent(*reread.events[i], events.At(i))) __builtin_trap();
  }

  // The store on a machine of two disks, on one whose disks are not known yet, and on
  // one without a serial.
  const MachineStamps machines[] = {StampsOfMedia({{"CARD", "1"}, {kFuzzSerial, "0"}}, "0"), MachineStamps{},
                                    StampsOfMedia({}, "")};
  for (const MachineStamps& machine : machines) {
    SetNativeMachine(machine);
    LoadAndSave(bytes, machine, clock);
    if (!machine.Settled() && DecodeEventsFile(bytes, machine, clock).verdict == DecodedEvents::Verdict::ForeignOwner) {
      __builtin_trap();
    }
  }
  SetNativeDiskSerial(kFuzzSerial);
  return 0;
}
