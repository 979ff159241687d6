/*
 * A dialog that edits one NoteEvent in place. OnInit fills the edit fields and the number lists
 * and selects the event's values. A change of year or month refills that group's day list, and
 * edits of the name and content are cut to the kept lengths. OnOK reads every control into an
 * EventInput and reports the first failing check through the UserInterface, or writes the input
 * into the event and closes. firstYear_, set in OnInit, is the offset between a year and its list
 * index.
 */
#include "notebook/event_view_dialog.h"

#include <string>

#include "notebook/event_rows.h"
#include "notebook/notebook_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"

namespace folvane {
namespace {

// The order matches EventInput::dateFields, start then end, because ReadInput copies the lists by
// position.
constexpr std::array<int, 10> kDateTimeLists{IDL_START_YEAR,   IDL_START_MONTH, IDL_START_DAY, IDL_START_HOUR,
                                             IDL_START_MINUTE, IDL_END_YEAR,    IDL_END_MONTH, IDL_END_DAY,
                                             IDL_END_HOUR,     IDL_END_MINUTE};
constexpr int kYearsBefore = 10;
// Enough to see any text that the fields can hold, so the length cut sees it whole.
constexpr std::size_t kWholeText = 1 << 17;

}  // namespace

EventView::EventView(NoteEvent& event, UserInterface& ui, Clock& clock)
    : Dialog(IDD_EVENT_VIEW), event_(event), ui_(ui), clock_(clock) {}

bool EventView::OnInit() {
  SetItemText(IDE_EVENT_NAME, event_.name);
  SetItemText(IDE_EVENT_CONTENT, event_.content);

  DropDownList interval = List(IDL_INTERVAL);
  for (std::uint32_t choice : kIntervalChoices) interval.Add(IntervalText(choice), static_cast<int>(choice));
  interval.Select(IntervalChoiceOf(event_.interval));

  // With the clock at 2024, the year lists run from 2014 to 2099, and an event year of 2024 sits
  // at index 10.
  firstYear_ = clock_.Now().year - kYearsBefore;
  for (int id : {IDL_START_YEAR, IDL_END_YEAR}) FillNumbers(id, firstYear_, kLastListedYear);
  for (int id : {IDL_START_MONTH, IDL_END_MONTH}) FillNumbers(id, 1, 12);
  for (int id : {IDL_START_HOUR, IDL_END_HOUR}) FillNumbers(id, 0, 23);
  for (int id : {IDL_START_MINUTE, IDL_END_MINUTE}) FillNumbers(id, 0, 59);
  // Year and month are selected before FillDays runs, so the day list already has the length of
  // the event's own month when its day is selected.
  LoadDateTime(event_.start, {IDL_START_YEAR, IDL_START_MONTH, IDL_START_DAY}, IDL_START_HOUR, IDL_START_MINUTE);
  LoadDateTime(event_.end, {IDL_END_YEAR, IDL_END_MONTH, IDL_END_DAY}, IDL_END_HOUR, IDL_END_MINUTE);

  CheckItem(IDB_REMIND, event_.remind);
  return true;
}

void EventView::FillNumbers(int id, int first, int last) {
  DropDownList list = List(id);
  // The list is cleared first, so refilling a day list after a month change leaves no old entries.
  list.Clear();
  for (int number = first; number <= last; ++number) list.Add(std::to_string(number), number);
}

// Each list's index follows from the value: a value outside the list selects nothing.
void EventView::LoadDateTime(const EventTime& time, const DateGroup& group, int hourId, int minuteId) {
  List(group.year).Select(time.year - firstYear_);
  List(group.month).Select(time.month - 1);
  FillDays(group);
  List(group.day).Select(time.day - 1);
  List(hourId).Select(time.hour);
  List(minuteId).Select(time.minute);
}

// After a change of year or month the day must be picked again: none is selected.
void EventView::FillDays(const DateGroup& group) {
  // With no month selected the count is 0, so the list stays empty.
  FillNumbers(group.day, 1, DaysInMonth(List(group.year).SelectedNumber(), List(group.month).SelectedNumber()));
}

bool EventView::OnCommand(int code, int id) {
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case IDL_START_YEAR:
      // Only the group whose year or month changed gets a new day list.
      case IDL_START_MONTH: FillDays({IDL_START_YEAR, IDL_START_MONTH, IDL_START_DAY}); return true;
      case IDL_END_YEAR:
      case IDL_END_MONTH: FillDays({IDL_END_YEAR, IDL_END_MONTH, IDL_END_DAY}); return true;
      default: return false;
    }
  }
  if (code == EN_CHANGE) {
    if (id == IDE_EVENT_NAME) EnforceLength(id, kLongestEventName);
    if (id == IDE_EVENT_CONTENT) EnforceLength(id, kLongestEventContent);
    // Every edit change is handled, including the one caused by EnforceLength's own SetItemText.
    return true;
  }
  return false;
}

// The cut keeps whole characters, so the field never ends in half of one. Putting the
// shorter text back changes the field again, but then it fits.
void EventView::EnforceLength(int id, std::size_t longest) {
  std::string text = ItemText(id, kWholeText);
  if (text.size() <= longest) return;
  std::string cut(Cp936Prefix(text, longest));
  SetItemText(id, cut);
  // A start position of -1 removes any selection from the shortened text.
  SendItem(id, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  ui_.Notice(Cp936(notebook_texts::kTooManyCharacters));
}

EventInput EventView::ReadInput() const {
  EventInput input;
  input.name = ItemText(IDE_EVENT_NAME, kLongestEventName + 1);
  input.content = ItemText(IDE_EVENT_CONTENT, kLongestEventContent + 1);
  // IntervalOfChoice later turns an index outside the list, such as -1, into 300000.
  input.intervalChoice = List(IDL_INTERVAL).Selection();
  for (std::size_t i = 0; i < kDateTimeLists.size(); ++i)
    input.dateFields[i] = List(kDateTimeLists[i]).SelectedNumber();
  return input;
}

void EventView::OnOK() {
  EventInput input = ReadInput();
  InputProblem problem = CheckEventInput(input);
  // When a check fails, the event is left as it was and the dialog stays open for another try.
  if (problem != InputProblem::None) {
    ui_.Notice(Cp936(InputProblemMessage(problem)));
    return;
  }
  AssignEvent(event_, std::move(input.name), std::move(input.content), StartOf(input), EndOf(input), kWholePeriod,
              IntervalOfChoice(input.intervalChoice), 0, clock_);
  // This is set after AssignEvent, which is not given the remind flag.
  event_.remind = IsItemChecked(IDB_REMIND);
  End(IDOK);
}

}  // namespace folvane
