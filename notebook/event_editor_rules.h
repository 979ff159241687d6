#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "notebook/calendar.h"
#include "notebook/note_event.h"

// The rules of the event editor that do not depend on its window: the interval choices,
// the day lists and the checks of "确定" in their order.
namespace folvane {

// The editor's interval list, in milliseconds, in its order.
inline constexpr std::array<std::uint32_t, 5> kIntervalChoices{60000, 300000, 600000, 900000, 1800000};
// The interval taken when no item of the list is selected.
inline constexpr std::uint32_t kIntervalWithoutChoice = 300000;

// The longest name and content that the editor keeps, in bytes.
inline constexpr std::size_t kLongestEventName = 255;
inline constexpr std::size_t kLongestEventContent = 1023;

// The first choice that is at least the interval; intervals above the last choice
// select the first.
int IntervalChoiceOf(std::uint32_t interval);
std::uint32_t IntervalOfChoice(int choice);  // choice -1: none selected

// The year lists run from ten years before the current one to this year.
inline constexpr int kLastListedYear = 2099;

// The days of the month for the day list: the calendar's month length of the chosen
// year. Without a selected month the list stays empty: the check of "确定" then asks
// for the month first. Without a selected year February has 29 days, so that every day
// the user may mean can be picked.
int DaysInMonth(std::optional<int> year, std::optional<int> month);

// What the user chose, a list without a selection as nothing.
struct EventInput {
  std::string name;
  std::string content;
  int intervalChoice = -1;
  // Start year, month, day, hour and minute, then the same of the end.
  std::array<std::optional<int>, 10> dateFields;
};

enum class InputProblem { None, NameRequired, DateIncomplete, EndDateEarlier, EndTimeEarlier };

// The checks of "确定" in the order the user meets them; the first that fails counts.
InputProblem CheckEventInput(const EventInput& input);
// The message of a problem other than None, UTF-8.
const char* InputProblemMessage(InputProblem problem);

// The period of an input that passed the checks.
EventTime StartOf(const EventInput& input);
EventTime EndOf(const EventInput& input);

}  // namespace folvane
