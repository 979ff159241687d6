/*
 * Records and reports data lost at session end through marker files: RememberSessionEndLoss
 * creates the empty marker for one loss, and ReportSessionEndLosses shows the notice of each
 * marker it finds and deletes it, in the order of kMarks.
 */
#include "app/session_end_losses.h"

#include <array>
#include <memory>

#include "app/app_texts.h"
#include "system/codepage.h"

namespace folvane {
namespace {

// Ties each loss to its marker path and the text of its notice.
struct LossMark {
  SessionEndLoss loss;
  const char* path;
  const char* text;
};
constexpr std::array<LossMark, 2> kMarks{{
    {SessionEndLoss::AddressBook, kAddressBookLossMark, app_texts::kAddressBookLostAtSessionEnd},
    {SessionEndLoss::Notebook, kNotebookLossMark, app_texts::kNotebookLostAtSessionEnd},
}};

}  // namespace

void RememberSessionEndLoss(FileAccess& files, SessionEndLoss loss) {
  for (const LossMark& mark : kMarks) {
    if (mark.loss != loss) continue;
    FileResult<std::unique_ptr<File>> created = files.CreateForWriting(mark.path);
    // A failed create is ignored, and that loss then goes unreported.
    if (created.ok()) created.value()->Close();
  }
}

void ReportSessionEndLosses(FileAccess& files, UserInterface& ui) {
  for (const LossMark& mark : kMarks) {
    if (!files.Exists(mark.path)) continue;
    ui.Notice(Cp936(mark.text));
    // Deleted after its notice so that it is told only once; the result of the delete is not
    // checked.
    files.Delete(mark.path);
  }
}

}  // namespace folvane
