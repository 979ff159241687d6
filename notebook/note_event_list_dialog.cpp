/*
 * Runs the notebook dialog. It fills a six-column list with one row per event in list order, and
 * after every new, open or delete it fills all rows again, so a row's index stays its event's
 * index.
 */
#include "notebook/note_event_list_dialog.h"

#include <memory>
#include <utility>

#include "notebook/event_rows.h"
#include "notebook/event_view_dialog.h"
#include "notebook/notebook_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"

namespace folvane {
namespace {

// Widths are given at the base DPI; AddColumns scales them with the dialog's Dpi().
constexpr std::array<ListColumn, kEventColumns> kColumns{{
    {notebook_texts::kColumnName, 150},
    {notebook_texts::kColumnContent, 140},
    {notebook_texts::kColumnStart, 130},
    {notebook_texts::kColumnEnd, 130},
    {notebook_texts::kColumnRepeat, 40},
    {notebook_texts::kColumnInterval, 60},
}};

// A new event reminds at most once a minute until the editor changes its interval.
constexpr std::uint32_t kNewEventInterval = 60000;

}  // namespace

NoteEventList::NoteEventList(EventList& events, UserInterface& ui, Clock& clock)
    : Dialog(IDD_NOTE_EVENT_LIST), events_(events), ui_(ui), clock_(clock) {}

bool NoteEventList::OnInit() {
  rows_ = ListView(Item(IDL_EVENTS));
  rows_.AddColumns(kColumns, Dpi());
  rows_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  FillRows();
  return true;
}

// The list does not sort: a row's index is its event's place in the list.
void NoteEventList::FillRows() {
  rows_.Clear();
  for (std::size_t i = 0; i < events_.Count(); ++i) {
    auto texts = EventRowTexts(events_.At(i));
    rows_.AppendRow(std::vector<std::string>(texts.begin(), texts.end()));
  }
}

bool NoteEventList::OnCommand(int code, int id) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_NEW_EVENT: NewEvent(); return true;
    case IDB_DELETE_EVENT: DeleteEvent(); return true;
    default: return false;
  }
}

bool NoteEventList::OnNotify(const NMHDR& header, LRESULT& result) {
  // LVN_ITEMACTIVATE reports the activation of a row, such as a double click; other notifications
  // are left to the dialog.
  if (header.idFrom != IDL_EVENTS || header.code != LVN_ITEMACTIVATE) return false;
  OpenEvent(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
  result = 0;
  return true;
}

void NoteEventList::OnOK() {
  int row = rows_.SelectedRow();
  // Overrides OK so the dialog stays open. With no row selected nothing happens.
  if (row >= 0) OpenEvent(row);
}

// The editor gives a confirmed event a new id, which must not be another event's.
void NoteEventList::OpenEvent(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= events_.Count()) return;
  NoteEvent& event = events_.At(static_cast<std::size_t>(row));
  EventView editor(event, ui_, clock_);
  if (editor.Run(Handle()) == IDOK) events_.KeepIdUnique(event);
  FillRows();
}

void NoteEventList::NewEvent() {
  auto event = std::make_unique<NoteEvent>();
  EventTime now = EventTimeOf(clock_.Now());
  // Position 0, as for any event made in the editor, with start and end both at the current
  // minute. If the editor is cancelled, the event is dropped with its unique_ptr and the list
  // stays untouched.
  AssignEvent(*event, "", "", now, now, kWholePeriod, kNewEventInterval, 0, clock_);
  EventView editor(*event, ui_, clock_);
  if (editor.Run(Handle()) == IDOK) events_.Append(std::move(event));
  FillRows();
}

void NoteEventList::DeleteEvent() {
  int row = rows_.SelectedRow();
  // Without a selection nothing is asked or removed; the rows are only filled again.
  if (row >= 0) {
    if (ui_.Ask(Buttons::YesNo, Cp936(notebook_texts::kDeleteQuestion)) != Answer::Yes) return;
    events_.Remove(static_cast<std::size_t>(row));
  }
  FillRows();
}

}  // namespace folvane
