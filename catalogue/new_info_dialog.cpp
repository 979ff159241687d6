#include "catalogue/new_info_dialog.h"

#include <utility>

#include "catalogue/entry_name_rules.h"
#include "resources/resource_ids.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// The field is read into a buffer of 300 bytes.
constexpr std::size_t kNameCapacity = 300;

}  // namespace

NewInfo::NewInfo(std::string caption, UserInterface& ui)
    : Dialog(IDD_NEW_INFO), caption_(std::move(caption)), ui_(ui) {}

bool NewInfo::OnInit() {
  SetWindowTextW(Handle(), Widen(caption_).c_str());
  SetFocus(Item(IDE_ENTRY_NAME));
  return false;
}

std::string NewInfo::TypedName() const { return ItemText(IDE_ENTRY_NAME, kNameCapacity); }

// A name that grew too long is reported at once, and again at every further change;
// the text is left as typed.
bool NewInfo::OnCommand(int code, int id) {
  if (id != IDE_ENTRY_NAME || code != EN_CHANGE) return false;
  if (TypedName().size() > kMaxEntryNameBytes) ui_.Notice(NameProblemMessage(NameProblem::TooLong));
  return true;
}

void NewInfo::OnOK() {
  std::string typed = TypedName();
  NameProblem problem = CheckEntryName(typed);
  if (problem != NameProblem::TooLong && problem != NameProblem::Empty) name_ = typed;
  if (problem != NameProblem::None) {
    ui_.Notice(NameProblemMessage(problem));
    return;
  }
  End(IDOK);
}

}  // namespace folvane
