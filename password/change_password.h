#pragma once

#include <string_view>

#include "system/file_access.h"
#include "system/user_interface.h"

// What the buttons of the change-password dialog do to Data/Pass. Each press reads the
// file afresh, first putting the working directory back to the program folder. Both
// return true when the dialog has done its work and ends with OK; after every refusal
// the dialog stays open with its fields as they are. files are the platform's, as for
// password/archive_keys.h.
namespace folvane {

// Sets or changes the password. The checks come in a fixed order: the old password,
// then an empty new one, then a repetition that differs. For an encrypted archive (a key
// header in Data) this is ChangeArchivePassword (password/archive_keys.h): the keys are
// wrapped under the new password, Data/Pass is neither read nor written.
bool SetPassword(FileAccess& files, UserInterface& ui, std::string_view oldText, std::string_view newText,
                 std::string_view repeatedText);

// Removes the password once the old one is given. With no password set it does nothing
// and shows nothing. For an encrypted archive it only checks the old password (the
// message of a wrong one as above) and is true when it is right, with nothing written
// and nothing shown: taking the password away means decrypting every file back into the
// plain formats, which is the program's, after its question.
bool RemovePassword(FileAccess& files, UserInterface& ui, std::string_view oldText);

}  // namespace folvane
