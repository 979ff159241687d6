#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/event_list.h"
#include "system/clock.h"
#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/owner_stamp.h"
#include "system/user_interface.h"

// Data/Events.dat: magic "EVE_", the owner stamp of the machine that wrote it, a reserved
// word, the count of events and the event records. The byte diagram is in
// docs/formats/events.md.
namespace folvane {

inline constexpr char kEventsFile[] = "Data/Events.dat";
inline constexpr char kEventsMagic[] = "EVE_";
// Magic, stamp, reserved word and count.
inline constexpr std::size_t kEventsHeaderSize = 268;

std::string EncodeEventsFile(const OwnerStamp& stamp, const EventList& events);

struct DecodedEvents {
  enum class Verdict {
    Readable,      // every record that the count announced
    Truncated,     // the file ended inside a record: the whole records before it
    WrongMagic,    // another format, or a file too short for magic and stamp
    ForeignOwner,  // written on another machine: nothing is read
  };
  Verdict verdict = Verdict::Readable;
  std::uint32_t reservedWord = 0;
  std::vector<std::unique_ptr<NoteEvent>> events;
};

// Reads the whole records that are present, never more than the bytes hold; each event
// is assigned with its position (AssignEvent), then its remind byte. The stamp of any
// disk of the machine is accepted, and every stamp while its disks are not known yet;
// the zero stamp only when the machine has no serial.
DecodedEvents DecodeEventsFile(std::string_view bytes, const MachineStamps& machine, Clock& clock);
// The same on a machine with one disk, whose stamp is localStamp.
DecodedEvents DecodeEventsFile(std::string_view bytes, const OwnerStamp& localStamp, Clock& clock);

// The names under which a file that was not loaded whole is kept; the first free one of
// each series is taken. A damaged file goes aside as soon as it is read; a refused one
// (another machine's, or unreadable) only when the first events are saved in its place.
std::string DamagedEventsName(int attempt);
std::string RefusedEventsName(int attempt);
inline constexpr int kKeptEventsNames = 100;

// Loads and saves the main window's notebook. The file is never lost: a damaged one is
// kept aside under another name at once, a refused one before the first save of events
// replaces it, and when it cannot be kept nothing is saved over it. A file that is there
// but cannot be read now (another program holds it, access is denied) is neither: it is
// left exactly as it is, nothing is saved while it stays so, and a later load may read
// it.
class EventsStore {
 public:
  EventsStore(FileAccess& files, UserInterface& ui, Clock& clock);

  // Fills events (emptied first) and its reserved word from the file, and reports a
  // refused or damaged file, or one that cannot be read now with the system's reason.
  // No file means an empty notebook, created by the next save. A quiet load says
  // nothing of a file that still cannot be read: it was told at the first load.
  enum class WhenHeld { Report, Quiet };
  void LoadEvents(EventList& events, WhenHeld whenHeld = WhenHeld::Report);
  // Replaces the file with the events in one step. After a refusal an empty notebook
  // writes nothing, and the first events move the refused file aside first. A failure
  // leaves the file on disk as it was and is reported once until a save succeeds again.
  // While the file could not be read, nothing is written.
  void SaveEvents(const EventList& events);
  // The same save without a word and without RestoreProgramFolder, for the end of a
  // session: false when the events could not be written.
  bool SaveEventsSilently(const EventList& events);

  // The last load found the file but could not read it.
  bool Unavailable() const { return unavailable_; }

  // False when a damaged file could not be moved aside: it must stay as it is.
  bool SavesAllowed() const { return savesAllowed_; }
  // Where a damaged file went, or empty.
  const std::string& DamagedCopy() const { return damagedCopy_; }
  // Where the refused file goes at the first save of events (or went), or empty.
  const std::string& RefusedCopy() const { return refusedCopy_; }
  // When the file that LoadEvents read whole or in part was last written; none when
  // nothing was read or the time is unknown (zero).
  std::optional<FileTime> LastWritten() const { return lastWritten_; }

 private:
  void Restore();
  FileResult<std::string> ReadWhole(File& file);
  void Unreadable(const FileError& error, WhenHeld whenHeld);
  void SetAside();
  void Refuse(const char* reason);
  FileStatus MoveRefusedAside();
  void ReportSaveFailure(const FileError& error);
  FileStatus Write(const EventList& events);

  FileAccess& files_;
  UserInterface& ui_;
  Clock& clock_;
  bool savesAllowed_ = true;
  bool failureReported_ = false;
  bool unavailable_ = false;
  // The file in place was refused and still holds data that the notebook does not show.
  bool refusedInPlace_ = false;
  std::string damagedCopy_;
  std::string refusedCopy_;
  std::optional<FileTime> lastWritten_;
};

}  // namespace folvane
