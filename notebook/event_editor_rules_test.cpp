/*
 * Tests of the editor rules: the rounding of intervals to list choices and back, day counts with
 * and without a year or month, the order of the checks on an input, and the conversion of a
 * message.
 */
#include "notebook/event_editor_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

TEST(EventEditorRules, IntervalChoicesRoundUpAndLongOnesFallBackToTheFirst) {
  // 60001 rounds up to 300000 at index 1. 1800001 and anything larger lie beyond the list and fall
  // back to index 0.
  const std::vector<std::pair<std::uint32_t, int>> cases = {
      {0, 0},      {60000, 0},  {60001, 1},   {120000, 1},  {300000, 1},  {600000, 2},
      {900000, 3}, {900001, 4}, {1800000, 4}, {1800001, 0}, {2700000, 0}, {0xFFFFFFFF, 0},
  };
  for (auto [interval, choice] : cases) EXPECT_EQ(IntervalChoiceOf(interval), choice) << interval;
  EXPECT_EQ(IntervalOfChoice(0), 60000u);
  EXPECT_EQ(IntervalOfChoice(4), 1800000u);
  EXPECT_EQ(IntervalOfChoice(-1), 300000u);
}

TEST(EventEditorRules, DaysInMonthFollowTheLeapYears) {
  EXPECT_EQ(DaysInMonth(2028, 2), 29);
  EXPECT_EQ(DaysInMonth(2027, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2027, 1), 31);
  EXPECT_EQ(DaysInMonth(2027, 4), 30);
  EXPECT_EQ(DaysInMonth(2027, 12), 31);
  // With no year chosen, February is taken from a leap year and offers 29 days.
  EXPECT_EQ(DaysInMonth(std::nullopt, 2), 29);
  EXPECT_EQ(DaysInMonth(2027, std::nullopt), 0);
  EXPECT_EQ(DaysInMonth(2027, 13), 0);
}

EventInput Input(std::array<int, 10> fields) {
  EventInput input;
  // The name is non-empty, so each case fails only at the date checks unless it clears the name
  // itself.
  input.name = "n";
  for (std::size_t i = 0; i < fields.size(); ++i) input.dateFields[i] = fields[i];
  return input;
}

TEST(EventEditorRules, ChecksComeInTheirOrder) {
  EventInput noName = Input({2024, 2, 1, 10, 0, 2024, 1, 31, 9, 0});
  noName.name.clear();
  // This input also lacks a field and has its end a day before its start. Only the order of the
  // checks makes the missing name the reported problem.
  noName.dateFields[3].reset();
  EventInput missingEndMinute = Input({2024, 2, 1, 10, 0, 2024, 1, 31, 9, 0});
  // The end still falls a day early, so getting DateIncomplete shows that completeness is checked
  // before the order of the dates.
  missingEndMinute.dateFields[9].reset();
  struct Case {
    const char* what;
    EventInput input;
    InputProblem problem;
  };
  const std::vector<Case> cases = {
      {"no name before an incomplete date", noName, InputProblem::NameRequired},
      {"an incomplete date before the order of the dates", missingEndMinute, InputProblem::DateIncomplete},
      {"end date earlier", Input({2024, 2, 1, 10, 0, 2024, 1, 31, 9, 0}), InputProblem::EndDateEarlier},
      {"end date earlier by a year", Input({2025, 1, 1, 0, 0, 2024, 12, 31, 23, 59}), InputProblem::EndDateEarlier},
      {"end time earlier on the same day", Input({2024, 3, 5, 10, 0, 2024, 3, 5, 9, 59}), InputProblem::EndTimeEarlier},
      {"end equal to start", Input({2024, 3, 5, 10, 0, 2024, 3, 5, 10, 0}), InputProblem::None},
      {"over a month end", Input({2024, 1, 31, 10, 0, 2024, 2, 1, 9, 0}), InputProblem::None},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckEventInput(c.input), c.problem) << c.what;

  EventInput accepted = Input({2024, 1, 31, 10, 0, 2024, 2, 1, 9, 5});
  EXPECT_EQ(MinuteKey(StartOf(accepted)), 202401311000u);
  // The end fields start at index 5, so 2024, 2, 1, 9 and 5 become key 202402010905.
  EXPECT_EQ(MinuteKey(EndOf(accepted)), 202402010905u);
  // 必须输入名称！ in code page 936.
  EXPECT_EQ(Cp936(InputProblemMessage(InputProblem::NameRequired)),
            "\xB1\xD8\xD0\xEB\xCA\xE4\xC8\xEB\xC3\xFB\xB3\xC6\xA3\xA1");
}

}  // namespace
}  // namespace folvane
