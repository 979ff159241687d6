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
// of Data/Pass, as before. An encrypted one: five attempts at the password, or the
// recovery code and a new password, which is wrapped over the same keys before the
// archive opens. Every typed secret is wiped once used.
LoginResult RunArchiveLogin(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs);

// The unlock after "锁定": the same dialogs and attempts, the keys of the archive that is
// open (their id must match the header's).
std::optional<DataKeys> UnlockAgain(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs);

// A new password for an encrypted archive, the old one proving the owner: only the key
// header changes (both copies), no sealed file. The checks and messages are those of
// SetPassword. True once the new header is written.
bool ChangeArchivePassword(FileAccess& files, UserInterface& ui, std::string_view oldText, std::string_view newText,
                           std::string_view repeatedText);

}  // namespace folvane
