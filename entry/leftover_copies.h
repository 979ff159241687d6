#pragma once

#include <set>
#include <string>

#include "system/file_access.h"
#include "system/user_interface.h"

// Copies of stored files that an earlier run left in Tmp\<entry name>\ without the user
// having taken them back: the program was quit from the icon's menu, the Windows session
// ended, or the process died. Each of them may hold the user's only edit.
namespace folvane {

// Offers back every copy whose last-write time is not that of its stored file, or whose
// file is no longer stored, one Yes/No question each, and stores the accepted ones in
// their entry through the entry's own save. Copies that are unchanged, declined or stored
// are deleted. A copy that cannot be offered (its entry is gone, its container is refused
// or cannot be read, the copy itself cannot be read) or whose store failed stays where it
// is, untouched: the result names those copies as Tmp\<entry name>\<file name>. Nothing
// in Tmp that the program did not write as a copy is touched.
std::set<std::string> OfferLeftoverCopies(FileAccess& files, UserInterface& ui);

}  // namespace folvane
