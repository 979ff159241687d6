#include "notebook/events_file.h"

#include <utility>

#include "notebook/notebook_texts.h"
#include "system/byte_codec.h"
#include "system/codepage.h"
#include "system/file_writer.h"
#include "system/program_folder.h"
#include "system/stamped_header.h"

namespace folvane {
namespace {

constexpr std::string_view kMagic(kEventsMagic, kMagicSize);
// The file is read in steps of this size, so memory grows with the bytes that are
// really there and never with a size that the file system reports.
constexpr std::size_t kReadStep = 1 << 16;

void AppendTime(std::string& out, const EventTime& time) {
  for (std::uint16_t field : {time.year, time.month, time.day, time.hour, time.minute}) {
    AppendLittleEndian(out, field, 2);
  }
}

bool ReadTime(ByteReader& reader, EventTime& time) {
  return reader.ReadU16(time.year) && reader.ReadU16(time.month) && reader.ReadU16(time.day) &&
         reader.ReadU16(time.hour) && reader.ReadU16(time.minute);
}

// One whole record, or none: a record that the bytes do not hold is not made.
std::unique_ptr<NoteEvent> ReadRecord(ByteReader& reader, std::uint32_t position, Clock& clock) {
  std::string name;
  std::string content;
  EventTime start;
  EventTime end;
  std::int32_t repeatMode = 0;
  std::uint32_t interval = 0;
  std::string_view remind;
  if (!reader.ReadLenString(name) || !reader.ReadLenString(content) || !ReadTime(reader, start) ||
      !ReadTime(reader, end) || !reader.ReadI32(repeatMode) || !reader.ReadU32(interval) ||
      !reader.ReadBytes(1, remind)) {
    return nullptr;
  }
  auto event = std::make_unique<NoteEvent>();
  AssignEvent(*event, std::move(name), std::move(content), start, end, repeatMode, interval, position, clock);
  event->remind = remind[0] != 0;
  return event;
}

std::string KeptName(const char* suffix, int attempt) {
  std::string name = std::string(kEventsFile) + suffix;
  return attempt == 1 ? name : name + std::to_string(attempt);
}

}  // namespace

std::string DamagedEventsName(int attempt) { return KeptName(".damaged", attempt); }

std::string RefusedEventsName(int attempt) { return KeptName(".refused", attempt); }

std::string EncodeEventsFile(const OwnerStamp& stamp, const EventList& events) {
  std::string out = EncodeStampedHeader(kMagic, stamp);
  AppendLittleEndian(out, events.reservedWord, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(events.Count()), 4);
  for (std::size_t i = 0; i < events.Count(); ++i) {
    const NoteEvent& event = events.At(i);
    AppendLenString(out, std::string_view(event.name).substr(0, kLongestLenString));
    AppendLenString(out, std::string_view(event.content).substr(0, kLongestLenString));
    AppendTime(out, event.start);
    AppendTime(out, event.end);
    AppendLittleEndian(out, static_cast<std::uint32_t>(event.repeatMode), 4);
    AppendLittleEndian(out, event.interval, 4);
    AppendLittleEndian(out, event.remind ? 1 : 0, 1);
  }
  return out;
}

DecodedEvents DecodeEventsFile(std::string_view bytes, const OwnerStamp& localStamp, Clock& clock) {
  MachineStamps machine;
  machine.state = MachineStamps::State::Known;
  machine.local = {localStamp};
  return DecodeEventsFile(bytes, machine, clock);
}

DecodedEvents DecodeEventsFile(std::string_view bytes, const MachineStamps& machine, Clock& clock) {
  DecodedEvents decoded;
  switch (ClassifyStampedHeader(bytes, kMagic, machine)) {
    case StampedHeader::LocalStamp:
    // The disks are not known yet: a refusal now would move the user's own notebook
    // aside at the next save.
    case StampedHeader::UnsettledStamp: break;
    case StampedHeader::Short:
    case StampedHeader::WrongMagic: decoded.verdict = DecodedEvents::Verdict::WrongMagic; return decoded;
    // Only this machine's stamp is accepted: the notebook has no exported form.
    case StampedHeader::ZeroStamp:
    case StampedHeader::ForeignStamp: decoded.verdict = DecodedEvents::Verdict::ForeignOwner; return decoded;
  }
  ByteReader reader(bytes.substr(kStampedHeaderSize));
  std::int32_t count = 0;
  if (!reader.ReadU32(decoded.reservedWord) || !reader.ReadI32(count)) {
    decoded.verdict = DecodedEvents::Verdict::Truncated;
    return decoded;
  }
  // The count is only trusted as far as the records are really there.
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<NoteEvent> event = ReadRecord(reader, static_cast<std::uint32_t>(i), clock);
    if (!event) {
      decoded.verdict = DecodedEvents::Verdict::Truncated;
      break;
    }
    decoded.events.push_back(std::move(event));
  }
  return decoded;
}

EventsStore::EventsStore(FileAccess& files, UserInterface& ui, Clock& clock) : files_(files), ui_(ui), clock_(clock) {}

void EventsStore::Restore() { RestoreProgramFolder(files_, ui_); }

FileResult<std::string> EventsStore::ReadWhole(File& file) {
  std::string bytes;
  for (;;) {
    std::size_t have = bytes.size();
    bytes.resize(have + kReadStep);
    FileResult<std::size_t> read = file.Read(have, bytes.data() + have, kReadStep);
    if (!read.ok()) return read.error();
    bytes.resize(have + read.value());
    if (read.value() == 0) return bytes;
  }
}

// The events in memory are empty and stay out of the file until a load reads it: an
// empty notebook saved now would replace the user's events, and moving the file aside
// would hide them from every later start.
void EventsStore::Unreadable(const FileError& error, WhenHeld whenHeld) {
  unavailable_ = true;
  if (whenHeld == WhenHeld::Quiet) return;
  ui_.Notice(Cp936(notebook_texts::kCannotReadNow) + "\r\n" + kEventsFile + "\r\n" + files_.ErrorMessage(error));
}

// A damaged file may still hold the user's events for a tool or a person to recover: it
// is moved out of the way, never deleted. When it cannot be moved, it stays in place and
// nothing is saved over it.
void EventsStore::SetAside() {
  for (int attempt = 1; attempt <= kKeptEventsNames; ++attempt) {
    std::string name = DamagedEventsName(attempt);
    if (files_.Exists(name)) continue;
    if (files_.Move(kEventsFile, name).ok()) {
      damagedCopy_ = name;
      return;
    }
  }
  savesAllowed_ = false;
}

// A refused file stays where it is until there is something to save in its place: a
// run that makes no events leaves Data as it found it. The user learns at once where
// the file will be kept; the name is the first free one now, and is taken again at the
// save unless another file has taken it meanwhile.
void EventsStore::Refuse(const char* reason) {
  refusedInPlace_ = true;
  refusedCopy_.clear();
  for (int attempt = 1; attempt <= kKeptEventsNames && refusedCopy_.empty(); ++attempt) {
    if (!files_.Exists(RefusedEventsName(attempt))) refusedCopy_ = RefusedEventsName(attempt);
  }
  std::string message = Cp936(reason);
  if (!refusedCopy_.empty()) {
    message += "\r\n" + Cp936(notebook_texts::kRefusedKeptAs) + "\r\n" + refusedCopy_;
  }
  ui_.Notice(message);
}

FileStatus EventsStore::MoveRefusedAside() {
  if (!files_.Exists(kEventsFile)) {
    // Gone meanwhile: there is nothing left to keep.
    refusedInPlace_ = false;
    refusedCopy_.clear();
    return {};
  }
  FileStatus moved;
  if (!refusedCopy_.empty()) moved = files_.Move(kEventsFile, refusedCopy_);
  for (int attempt = 1; attempt <= kKeptEventsNames && (refusedCopy_.empty() || !moved.ok()); ++attempt) {
    moved = files_.Move(kEventsFile, RefusedEventsName(attempt));
    if (moved.ok()) refusedCopy_ = RefusedEventsName(attempt);
  }
  if (moved.ok()) refusedInPlace_ = false;
  return moved;
}

// What the last load found out about the file in place (refused, damaged and kept) is
// that file's, not the next one's: a file replaced meanwhile starts afresh.
void EventsStore::LoadEvents(EventList& events, WhenHeld whenHeld) {
  Restore();
  events.Clear();
  events.reservedWord = 0;
  lastWritten_.reset();
  unavailable_ = false;
  refusedInPlace_ = false;
  refusedCopy_.clear();
  savesAllowed_ = true;
  FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(kEventsFile, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) {
    // Only a file that is not there starts an empty notebook that the next save creates.
    if (files_.Exists(kEventsFile)) Unreadable(opened.error(), whenHeld);
    return;
  }
  FileResult<std::string> read = ReadWhole(*opened.value());
  std::optional<FileTime> written;
  FileResult<FileTime> time = opened.value()->LastWriteTime();
  if (time.ok() && time.value() != 0) written = time.value();
  opened.value().reset();
  if (!read.ok()) {
    Unreadable(read.error(), whenHeld);
    return;
  }
  const std::string& bytes = read.value();

  DecodedEvents decoded = DecodeEventsFile(bytes, MachineForFiles(), clock_);
  switch (decoded.verdict) {
    case DecodedEvents::Verdict::Readable: break;
    case DecodedEvents::Verdict::Truncated:
      ui_.Notice(Cp936(notebook_texts::kDamaged));
      SetAside();
      break;
    case DecodedEvents::Verdict::WrongMagic:
      ui_.Notice(Cp936(notebook_texts::kDamaged));
      SetAside();
      events.Clear();
      return;
    case DecodedEvents::Verdict::ForeignOwner:
      Refuse(notebook_texts::kForeignOwner);
      events.Clear();
      return;
  }
  lastWritten_ = written;
  events.reservedWord = decoded.reservedWord;
  events.ReplaceWithLoaded(std::move(decoded.events));
}

FileStatus EventsStore::Write(const EventList& events) {
  FileStatus saved = refusedInPlace_ ? MoveRefusedAside() : FileStatus();
  if (saved.ok()) {
    const OwnerStamp stamp = StampForReplacing(files_, kEventsFile, kMagic);
    saved = WriteFileReplacing(files_, kEventsFile, EncodeEventsFile(stamp, events));
  }
  return saved;
}

void EventsStore::SaveEvents(const EventList& events) {
  if (!savesAllowed_ || unavailable_) return;
  if (refusedInPlace_ && events.Count() == 0) return;
  Restore();
  FileStatus saved = Write(events);
  if (saved.ok()) {
    failureReported_ = false;
    return;
  }
  if (failureReported_) return;
  failureReported_ = true;
  ui_.ShowFileError(Cp936(notebook_texts::kCannotSave) + "\r\n" + kEventsFile + "\r\n" +
                    files_.ErrorMessage(saved.error()));
}

// What SaveEvents leaves alone is no failure: nothing of the user's is lost by it.
bool EventsStore::SaveEventsSilently(const EventList& events) {
  if (!savesAllowed_ || unavailable_) return true;
  if (refusedInPlace_ && events.Count() == 0) return true;
  return Write(events).ok();
}

}  // namespace folvane
