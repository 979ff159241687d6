/*
 * Turns the event editor's raw choices into checked values. Interval list indices map to
 * milliseconds and back, and day lists get their length. The ten date fields of an EventInput are
 * checked in a fixed order and then read as a start and an end time.
 */
#include "notebook/event_editor_rules.h"

#include <tuple>

#include "notebook/notebook_texts.h"

namespace folvane {
namespace {

// Stands in for a year not chosen yet: a leap year, so that February offers its 29th.
constexpr int kAnyLeapYear = 2000;
// dateFields holds the start's five fields at indices 0 to 4 and the end's at 5 to 9.
constexpr std::size_t kEndFields = 5;

EventTime TimeAt(const EventInput& input, std::size_t first) {
  // A field left empty reads as 0; callers check completeness first.
  auto field = [&](std::size_t i) { return static_cast<std::uint16_t>(input.dateFields[first + i].value_or(0)); };
  return EventTime{field(0), field(1), field(2), field(3), field(4)};
}

}  // namespace

int IntervalChoiceOf(std::uint32_t interval) {
  for (std::size_t i = 0; i < kIntervalChoices.size(); ++i) {
    // 60001 gives index 1, since 60000, the first choice, is below it. Above 1800000 the loop ends
    // and choice 0 follows.
    if (interval <= kIntervalChoices[i]) return static_cast<int>(i);
  }
  return 0;
}

std::uint32_t IntervalOfChoice(int choice) {
  // -1 and any index past the list give 300000.
  if (choice < 0 || static_cast<std::size_t>(choice) >= kIntervalChoices.size()) return kIntervalWithoutChoice;
  return kIntervalChoices[static_cast<std::size_t>(choice)];
}

int DaysInMonth(std::optional<int> year, std::optional<int> month) {
  if (!month) return 0;
  return DaysInMonth(year.value_or(kAnyLeapYear), *month);
}

InputProblem CheckEventInput(const EventInput& input) {
  if (input.name.empty()) return InputProblem::NameRequired;
  for (const std::optional<int>& field : input.dateFields) {
    if (!field) return InputProblem::DateIncomplete;
  }
  EventTime start = StartOf(input);
  EventTime end = EndOf(input);
  // std::tie compares year, month and day lexicographically, so 2025-01-01 is later than
  // 2024-12-31. An end equal to the start passes.
  auto date = [](const EventTime& t) { return std::tie(t.year, t.month, t.day); };
  auto time = [](const EventTime& t) { return std::tie(t.hour, t.minute); };
  if (date(end) < date(start)) return InputProblem::EndDateEarlier;
  if (date(end) == date(start) && time(end) < time(start)) return InputProblem::EndTimeEarlier;
  return InputProblem::None;
}

const char* InputProblemMessage(InputProblem problem) {
  switch (problem) {
    case InputProblem::NameRequired: return notebook_texts::kNameRequired;
    case InputProblem::DateIncomplete: return notebook_texts::kDateIncomplete;
    case InputProblem::EndDateEarlier: return notebook_texts::kEndDateEarlier;
    case InputProblem::EndTimeEarlier: return notebook_texts::kEndTimeEarlier;
    case InputProblem::None: break;
  }
  // None has no message; the empty text also covers values outside the enum.
  return "";
}

EventTime StartOf(const EventInput& input) { return TimeAt(input, 0); }
EventTime EndOf(const EventInput& input) { return TimeAt(input, kEndFields); }

}  // namespace folvane
