#include "notebook/event_list.h"

#include <algorithm>
#include <utility>

namespace folvane {

NoteEvent& EventList::Append(std::unique_ptr<NoteEvent> event) {
  events_.push_back(std::move(event));
  NoteEvent& appended = *events_.back();
  KeepIdUnique(appended);
  return appended;
}

void EventList::Remove(std::size_t index) {
  if (index < events_.size()) events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(index));
}

// There are fewer events than ids, so the search ends; the taken ids are sorted once,
// so a notebook of many events with neighbouring ids costs no quadratic time.
void EventList::KeepIdUnique(NoteEvent& event) {
  std::vector<std::uint32_t> taken;
  taken.reserve(events_.size());
  for (const auto& other : events_) {
    if (other.get() != &event) taken.push_back(other->id);
  }
  std::sort(taken.begin(), taken.end());
  auto next = std::lower_bound(taken.begin(), taken.end(), event.id);
  while (next != taken.end() && *next == event.id) {
    ++event.id;
    // Past the largest id the numbers start again from 0.
    next = std::lower_bound(event.id == 0 ? taken.begin() : next, taken.end(), event.id);
  }
}

NoteEvent* EventList::FindById(std::uint32_t id) {
  for (const auto& event : events_) {
    if (event->id == id) return event.get();
  }
  return nullptr;
}

}  // namespace folvane
