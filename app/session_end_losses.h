#pragma once

#include "system/file_access.h"
#include "system/user_interface.h"

// What the end of a session could not save. No box may hold a log-off up, and the
// process may be gone a moment later, so the loss is told at the next start instead.
namespace folvane {

enum class SessionEndLoss { AddressBook, Notebook };

// Remembered by an empty file in Data whose name alone says what was lost: there is
// nothing in it to read. The caller has set the working directory.
inline constexpr char kAddressBookLossMark[] = "Data/AddresList.dat.unsaved";
inline constexpr char kNotebookLossMark[] = "Data/Events.dat.unsaved";

void RememberSessionEndLoss(FileAccess& files, SessionEndLoss loss);
// Each remembered loss is told once, then forgotten.
void ReportSessionEndLosses(FileAccess& files, UserInterface& ui);

}  // namespace folvane
