#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "notebook/note_event.h"

// What the notebook list shows of an event, code page 936.
namespace folvane {

inline constexpr std::size_t kEventColumns = 6;

// "YYYY-MM-DD hh:mm", zero-padded.
std::string EventTimeText(const EventTime& time);
// Whole minutes, rounded down, and at least 1: "1分钟" for anything under two minutes.
std::string IntervalText(std::uint32_t interval);
// Name, content, start, end, repeat mode ("一次" for every mode) and interval.
std::array<std::string, kEventColumns> EventRowTexts(const NoteEvent& event);

}  // namespace folvane
