#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "notebook/note_event.h"

// The notebook that the main window owns: its events in the order of the file, new ones
// at the end, and the reserved word of the file's header, which is written back as read.
namespace folvane {

class EventList {
 public:
  std::size_t Count() const { return events_.size(); }
  NoteEvent& At(std::size_t index) { return *events_[index]; }
  const NoteEvent& At(std::size_t index) const { return *events_[index]; }

  // Appends the event and keeps its id unique (KeepIdUnique).
  NoteEvent& Append(std::unique_ptr<NoteEvent> event);
  // Destroys the event at index; nothing when there is none.
  void Remove(std::size_t index);
  void Clear() { events_.clear(); }
  // Puts the events read from the file in the place of the list's; their ids differ
  // from each other by their positions.
  void ReplaceWithLoaded(std::vector<std::unique_ptr<NoteEvent>> loaded) { events_ = std::move(loaded); }

  // Ids come from the clock and a position, so an event confirmed in the editor a few
  // seconds after the start can get the id of a loaded one. The reminders find events
  // again by id, so a taken id moves on to the next free number.
  void KeepIdUnique(NoteEvent& event);
  // The event with this id, or null when it is gone.
  NoteEvent* FindById(std::uint32_t id);

  std::uint32_t reservedWord = 0;

 private:
  std::vector<std::unique_ptr<NoteEvent>> events_;
};

}  // namespace folvane
