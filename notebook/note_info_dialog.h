#pragma once

#include <string>

#include "framework/dialog.h"
#include "framework/drop_down_list.h"
#include "notebook/reminders.h"

namespace folvane {

// The reminder popup: the event's name as its caption and its content, above every
// window that is not topmost itself. "确定" asks to be reminded again; "不再提醒", Esc
// and the close box turn the event's reminders off; "稍后提醒" snoozes for the length
// chosen beside it, five minutes unless the user picks another.
class NoteInfo final : public Dialog {
 public:
  // Both texts are copied: the event may be deleted while the popup is open.
  NoteInfo(std::string name, std::string content);

  // Runs the popup modally and returns the user's answer.
  ReminderAnswer Ask(HWND owner);

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;

 private:
  std::string name_;
  std::string content_;
  DropDownList snoozeLength_;
  ReminderAnswer snooze_ = ReminderAnswer::Snooze5Minutes;
};

// Starts the reminder sound from the program's own resources and returns at once. It
// plays once; when it cannot be played nothing plays, not even the system's default.
void PlayReminderSound();

}  // namespace folvane
