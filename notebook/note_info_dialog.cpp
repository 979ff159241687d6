#include "notebook/note_info_dialog.h"

#include <mmsystem.h>

#include <optional>
#include <utility>

#include "notebook/notebook_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

struct SnoozeChoice {
  const char* text;
  ReminderAnswer answer;
};
constexpr SnoozeChoice kSnoozeChoices[] = {
    {notebook_texts::kSnooze5Minutes, ReminderAnswer::Snooze5Minutes},
    {notebook_texts::kSnooze10Minutes, ReminderAnswer::Snooze10Minutes},
    {notebook_texts::kSnooze30Minutes, ReminderAnswer::Snooze30Minutes},
    {notebook_texts::kSnooze1Hour, ReminderAnswer::Snooze1Hour},
};

}  // namespace

NoteInfo::NoteInfo(std::string name, std::string content)
    : Dialog(IDD_NOTE_INFO), name_(std::move(name)), content_(std::move(content)) {}

// Only the popup's own two ends are answers: a popup that could not be made (-1), or
// whose loop was left without an end, turns no reminder off.
ReminderAnswer NoteInfo::Ask(HWND owner) {
  switch (Run(owner)) {
    case IDOK: return ReminderAnswer::Again;
    case IDCANCEL: return ReminderAnswer::StopRemind;
    case IDB_SNOOZE: return snooze_;
    default: return ReminderAnswer::NotShown;
  }
}

// The focus starts on "确定", so the content is not shown selected and Enter answers.
bool NoteInfo::OnInit() {
  SetItemText(IDE_NOTE_CONTENT, content_);
  SetItemText(IDB_SNOOZE, Cp936(notebook_texts::kSnooze));
  snoozeLength_ = DropDownList(Item(IDL_SNOOZE_LENGTH));
  for (const SnoozeChoice& choice : kSnoozeChoices) {
    snoozeLength_.Add(Cp936(choice.text), static_cast<int>(choice.answer));
  }
  snoozeLength_.Select(0);
  SetWindowTextW(Handle(), Widen(name_).c_str());
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(Item(IDOK));
  return false;
}

// The length is read before the popup goes, with its list.
bool NoteInfo::OnCommand(int code, int id) {
  if (id != IDB_SNOOZE || code != BN_CLICKED) return false;
  if (std::optional<int> chosen = snoozeLength_.SelectedNumber()) snooze_ = static_cast<ReminderAnswer>(*chosen);
  End(IDB_SNOOZE);
  return true;
}

void PlayReminderSound() {
  PlaySoundW(MAKEINTRESOURCEW(IDR_REMINDER_SOUND), GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace folvane
