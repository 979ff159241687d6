/*
 * Checks that EventList moves a duplicate id on to the next free number, wrapping past 0xFFFFFFFF
 * to 0. It also checks that an event keeps an id no other event holds, and that lookup and removal
 * follow the list.
 */
#include "notebook/event_list.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

std::unique_ptr<NoteEvent> WithId(std::uint32_t id, const char* name) {
  auto event = std::make_unique<NoteEvent>();
  event->id = id;
  event->name = name;
  return event;
}

TEST(EventList, TakenIdsMoveOnToTheNextFreeNumberAcrossTheWrap) {
  EventList events;
  events.Append(WithId(7, "a"));
  events.Append(WithId(8, "b"));
  EXPECT_EQ(events.Append(WithId(7, "c")).id, 9u);
  events.Append(WithId(0xFFFFFFFF, "d"));
  events.Append(WithId(0, "e"));
  // The taken ids are 0, 7, 8, 9 and 0xFFFFFFFF. 0xFFFFFFFF wraps to 0, which is also taken, so
  // the event gets 1.
  EXPECT_EQ(events.Append(WithId(0xFFFFFFFF, "f")).id, 1u);

  // An event keeps its own id; it only moves when another event holds it.
  NoteEvent& first = events.At(0);
  events.KeepIdUnique(first);
  EXPECT_EQ(first.id, 7u);
  first.id = 8;
  events.KeepIdUnique(first);
  // Ids 8 and 9 belong to other events, so 8 moves on to 10.
  EXPECT_EQ(first.id, 10u);

  EXPECT_EQ(events.FindById(9)->name, "c");
  EXPECT_EQ(events.FindById(1)->name, "f");
  events.Remove(2);
  EXPECT_EQ(events.FindById(9), nullptr);
  events.Remove(99);
  // Index 2 held "c", and index 99 removes nothing, so five of the six events remain.
  EXPECT_EQ(events.Count(), 5u);
}

}  // namespace
}  // namespace folvane
