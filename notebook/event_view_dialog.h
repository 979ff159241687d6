#pragma once

#include <array>
#include <optional>

#include "framework/dialog.h"
#include "framework/drop_down_list.h"
#include "notebook/event_editor_rules.h"
#include "notebook/note_event.h"
#include "system/clock.h"
#include "system/user_interface.h"

namespace folvane {

// The event editor: shows one event and writes it back only when "确定" passes every
// check; otherwise, and on Cancel, the event is untouched. The controls are the working
// copy. The clock gives the year lists their range and the confirmed event its id.
class EventView final : public Dialog {
 public:
  EventView(NoteEvent& event, UserInterface& ui, Clock& clock);

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  void OnOK() override;

 private:
  // The year, month and day lists of the start or of the end.
  struct DateGroup {
    int year;
    int month;
    int day;
  };

  DropDownList List(int id) const { return DropDownList(Item(id)); }
  void FillNumbers(int id, int first, int last);
  void LoadDateTime(const EventTime& time, const DateGroup& group, int hourId, int minuteId);
  void FillDays(const DateGroup& group);
  void EnforceLength(int id, std::size_t longest);
  EventInput ReadInput() const;

  NoteEvent& event_;
  UserInterface& ui_;
  Clock& clock_;
  int firstYear_ = 0;
};

}  // namespace folvane
