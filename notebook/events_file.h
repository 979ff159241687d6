#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/event_list.h"
#include "system/clock.h"
#include "system/file_access.h"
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
// is assigned with its position (AssignEvent), then its remind byte.
DecodedEvents DecodeEventsFile(std::string_view bytes, const OwnerStamp& localStamp, Clock& clock);

// Loads and saves the main window's notebook. The file is never lost: a damaged one is
// kept aside under another name, and after a refusal nothing is saved over it.
class EventsStore {
 public:
  EventsStore(FileAccess& files, UserInterface& ui, Clock& clock);

  // Fills events (emptied first) and its reserved word from the file, and reports a
  // refused file. No file means an empty notebook, created by the next save.
  void LoadEvents(EventList& events);
  // Replaces the file with the events in one step. Skipped after a refusal; a failure
  // leaves the old file whole and is reported once until a save succeeds again.
  void SaveEvents(const EventList& events);

  // False after a refusal: the file on disk must stay as it is.
  bool SavesAllowed() const { return savesAllowed_; }
  // Where a damaged file went, or empty.
  const std::string& DamagedCopy() const { return damagedCopy_; }

 private:
  void Restore();
  std::string ReadWhole(File& file, bool& ok);
  void SetAside();

  FileAccess& files_;
  UserInterface& ui_;
  Clock& clock_;
  bool savesAllowed_ = true;
  bool failureReported_ = false;
  std::string damagedCopy_;
};

}  // namespace folvane
