#pragma once

#include <vector>

#include "framework/dialog.h"
#include "framework/list_view.h"
#include "notebook/missed_reminders.h"

namespace folvane {

// The one window of missed reminders: a row for each event (name, when it was due, how
// long ago) and the content of the selected one below; "确定" closes it. It stays above
// other windows, like the reminder popup.
class MissedReminders final : public Dialog {
 public:
  explicit MissedReminders(std::vector<MissedReminder> missed);

 protected:
  bool OnInit() override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  void ShowContent(int row);

  std::vector<MissedReminder> missed_;
  ListView rows_;
};

}  // namespace folvane
