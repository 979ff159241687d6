#pragma once

#include "framework/dialog.h"
#include "framework/list_view.h"
#include "notebook/event_list.h"
#include "system/clock.h"
#include "system/user_interface.h"

namespace folvane {

// The notebook: every event in a table, opened in the editor with "打开" or a double
// click, made with "新建" and removed with "删除". It works on the main window's own
// list, so an event deleted here is gone at once also for the reminders, which keep
// running while the notebook is open; an event made here joins them when the editor
// accepts it. One notebook at a time: the editor keeps its event across its own modal
// loop, so no second notebook may delete it meanwhile.
class NoteEventList final : public Dialog {
 public:
  NoteEventList(EventList& events, UserInterface& ui, Clock& clock);

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnOK() override;

 private:
  void FillRows();
  void OpenEvent(int row);
  void NewEvent();
  void DeleteEvent();

  EventList& events_;
  UserInterface& ui_;
  Clock& clock_;
  ListView rows_;
};

}  // namespace folvane
