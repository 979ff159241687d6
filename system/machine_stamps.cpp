/*
 * Builds the machine's stamps from listed media and keeps them in MachineKnowledge, where a mutex
 * guards the state and a condition variable wakes waiters whenever an attempt ends or Set is
 * called. Attempt queries without the lock and checks again under it. Current, both waits and
 * StampForWriting read through CurrentLocked, which adds the zero stamp once a Pending write has
 * used it.
 */
#include "system/machine_stamps.h"

#include <algorithm>
#include <chrono>

namespace folvane {
namespace {

MachineStamps NoSerialMachine() {
  MachineStamps stamps;
  stamps.state = MachineStamps::State::NoSerial;
  // The written stamp stays zero by default.
  stamps.local = {kZeroStamp};
  return stamps;
}

// Device names are compared without regard to the case of their ASCII letters.
bool SameTag(std::string_view a, std::string_view b) {
  // Only A to Z are folded; every other byte compares as it is.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool MachineStamps::IsLocal(const OwnerStamp& stamp) const {
  return std::find(local.begin(), local.end(), stamp) != local.end();
}

MachineStamps StampsOfMedia(const std::vector<DiskMedium>& media, std::string_view programDisk) {
  MachineStamps stamps;
  const DiskMedium* first = nullptr;
  const DiskMedium* program = nullptr;
  for (const DiskMedium& medium : media) {
    OwnerStamp stamp = StampOfSerial(medium.serial);
    // No serial, or one that begins with a zero byte, makes the zero stamp: no disk's.
    if (stamp == kZeroStamp) continue;
    // Two disks with the same serial give one stamp, so local has no duplicates.
    if (!stamps.IsLocal(stamp)) stamps.local.push_back(stamp);
    if (first == nullptr) first = &medium;
    // Media with the zero stamp never reach here, so a program disk without a serial leaves
    // program null and the first medium gives the written stamp.
    if (program == nullptr && !programDisk.empty() && SameTag(medium.tag, programDisk)) program = &medium;
  }
  if (first == nullptr) return NoSerialMachine();
  stamps.state = MachineStamps::State::Known;
  // With media A and B both having serials and B holding the program folder, written is B's stamp;
  // with no program disk known, it is A's.
  stamps.written = StampOfSerial(program != nullptr ? program->serial : first->serial);
  return stamps;
}

bool MachineKnowledge::Attempt() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stamps_.Settled()) return false;
  }
  // The query may take long; it runs without the lock, so readers are never held up.
  MediaAnswer answer = source_.Query();
  std::lock_guard<std::mutex> lock(mutex_);
  // Set may have settled the stamps while the query ran; that knowledge is kept.
  if (stamps_.Settled()) return false;
  if (answer.outcome == MediaAnswer::Outcome::Listed) {
    stamps_ = StampsOfMedia(answer.media, answer.programDisk);
  } else if (--attemptsLeft_ <= 0) {
    stamps_ = NoSerialMachine();
  }
  // Set after any attempt, failed or not, so WaitForFirstAnswer returns after the first.
  answered_ = true;
  changed_.notify_all();
  return !stamps_.Settled();
}

MachineStamps MachineKnowledge::CurrentLocked() const {
  MachineStamps stamps = stamps_;
  // Added to the copy only, so stamps_ keeps the list the query gave.
  if (zeroWritten_ && !stamps.IsLocal(kZeroStamp)) stamps.local.push_back(kZeroStamp);
  return stamps;
}

MachineStamps MachineKnowledge::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return CurrentLocked();
}

MachineStamps MachineKnowledge::WaitForSettled(int milliseconds) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                    [this] { return stamps_.Settled() || attemptsLeft_ <= 0; });
  return CurrentLocked();
}

MachineStamps MachineKnowledge::WaitForFirstAnswer(int milliseconds) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return answered_ || attemptsLeft_ <= 0; });
  return CurrentLocked();
}

void MachineKnowledge::NoteZeroStampWritten() {
  // Also when the query settled meanwhile: the file has the zero stamp all the same.
  std::lock_guard<std::mutex> lock(mutex_);
  zeroWritten_ = true;
}

void MachineKnowledge::Set(const MachineStamps& stamps) {
  std::lock_guard<std::mutex> lock(mutex_);
  stamps_ = stamps;
  answered_ = true;
  changed_.notify_all();
}

std::optional<OwnerStamp> WrittenStampFor(const MachineStamps& machine, const std::optional<OwnerStamp>& previous) {
  if (machine.Settled()) return machine.written;
  // A previous zero stamp is not kept while Pending: the write waits for the real stamp instead.
  if (previous && *previous != kZeroStamp) return previous;
  return std::nullopt;
}

MachineStamps ThisMachine() { return TheMachine().Current(); }

MachineStamps WaitForMachine(int milliseconds) { return TheMachine().WaitForSettled(milliseconds); }

MachineStamps MachineForFiles() { return TheMachine().WaitForFirstAnswer(kFirstAnswerWait); }

OwnerStamp StampForWriting(const std::optional<OwnerStamp>& previous) {
  std::optional<OwnerStamp> stamp = WrittenStampFor(ThisMachine(), previous);
  // The look that never blocks comes first; only when it gives nothing does the write wait up to
  // kWriteWait.
  if (!stamp) stamp = WrittenStampFor(WaitForMachine(kWriteWait), previous);
  if (stamp) return *stamp;
  // Noted before the return, so every later read of this run takes the zero stamp as local.
  TheMachine().NoteZeroStampWritten();
  return kZeroStamp;
}

}  // namespace folvane
