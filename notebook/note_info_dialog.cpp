#include "notebook/note_info_dialog.h"

#include <mmsystem.h>

#include <utility>

#include "resources/resource_ids.h"
#include "system/win32/wide_text.h"

namespace folvane {

NoteInfo::NoteInfo(std::string name, std::string content)
    : Dialog(IDD_NOTE_INFO), name_(std::move(name)), content_(std::move(content)) {}

// Only the popup's own two ends are answers: a popup that could not be made (-1), or
// whose loop was left without an end, turns no reminder off.
ReminderAnswer NoteInfo::Ask(HWND owner) {
  switch (Run(owner)) {
    case IDOK: return ReminderAnswer::Again;
    case IDCANCEL: return ReminderAnswer::StopRemind;
    default: return ReminderAnswer::NotShown;
  }
}

// The focus starts on "确定", so the content is not shown selected and Enter answers.
bool NoteInfo::OnInit() {
  SetItemText(IDE_NOTE_CONTENT, content_);
  SetWindowTextW(Handle(), Widen(name_).c_str());
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(Item(IDOK));
  return false;
}

void PlayReminderSound() {
  PlaySoundW(MAKEINTRESOURCEW(IDR_REMINDER_SOUND), GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace folvane
