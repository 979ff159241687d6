#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_access.h"
#include "system/user_interface.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"

// The password of an encrypted archive is its key: the login unwraps the data keys from
// the key header in Data (there is no Data/Pass then), a forgotten password is replaced
// with the recovery code, and a new password only rewraps the keys. A plain archive
// keeps its Data/Pass gate as before (password/login_gate.h, change_password.h).
//
// Every function here takes the platform's files (VaultFileAccess::platform()), never the
// vault itself: the key header sits beside the sealed files under its own names, and the
// vault would take "Data/Key.fvk" for the plain path of a data file.
namespace folvane {

// What the login dialog gave: the typed text, or the press of "忘记密码…".
struct LoginAnswer {
  std::string password;
  bool forgotten = false;
};
using AskForLogin = std::function<LoginAnswer()>;
// The recovery code typed into "使用恢复码"; none when the user cancelled.
using AskForRecoveryCode = std::function<std::optional<std::string>()>;
// A new password typed twice alike (the dialog checks the repetition and that it is not
// empty); none when the user cancelled.
using AskForNewPassword = std::function<std::optional<std::string>()>;

struct LoginDialogs {
  AskForLogin login;
  AskForRecoveryCode recoveryCode;
  AskForNewPassword newPassword;
};

struct LoginResult {
  bool proceed = false;
  // The unwrapped keys of an encrypted archive; none for a plain one.
  std::optional<DataKeys> keys;
};

// The login at start-up, working directory the program folder. A plain archive: the gate
// of Data/Pass, as before (there is no code to use, so "忘记密码…" closes the dialog as its
// other buttons do). An encrypted one: five attempts at the password, or the
// recovery code and a new password, which is wrapped over the same keys before the
// archive opens. A wrong code counts as a failed attempt; cancelling the code or the
// new password goes back to the login and does not. A header read from its second copy,
// or whose copies differ, is written again whole once the keys are unwrapped. Every
// typed secret is wiped once used.
LoginResult RunArchiveLogin(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs);

// The unlock after "锁定": the same dialogs and attempts, the keys of the archive that is
// open (their id must match the header's). None once the attempts are used up or the
// user cancelled; the caller decides what follows, so no closing message is shown.
// Without a key header (a plain archive) nothing is unwrapped: none.
std::optional<DataKeys> UnlockAgain(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs);
// The same, for a caller that holds the id of the keys it locked away: a header of other
// keys (the archive's keys were changed meanwhile, or a backup of other keys restored)
// unlocks nothing and says so.
std::optional<DataKeys> UnlockAgain(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs,
                                    const KeyId& lockedKeyId);

// A new password for an encrypted archive, the old one proving the owner: only the key
// header changes (both copies), no sealed file. The checks and messages are those of
// SetPassword. True once the new header is written.
bool ChangeArchivePassword(FileAccess& files, UserInterface& ui, std::string_view oldText, std::string_view newText,
                           std::string_view repeatedText);

// Whether oldText is the password of the encrypted archive, with the message of a wrong
// old password (or of a damaged key header) when it is not. Nothing is written.
bool CheckArchivePassword(FileAccess& files, UserInterface& ui, std::string_view oldText);

}  // namespace folvane
