#include "password/login_gate.h"

#include "password/password_texts.h"
#include "password/stored_password.h"
#include "system/codepage.h"
#include "system/crypto.h"

namespace folvane {
namespace {

constexpr int kAttempts = 5;

// Each typed text is wiped once it has been checked, and after the migration that needs it.
bool AttemptsSucceed(FileAccess& files, UserInterface& ui, const AskForPassword& askForPassword,
                     const StoredPassword& stored) {
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    std::string typed = askForPassword();
    bool verified = VerifyPassword(stored, typed);
    // The plain layout keeps a secret in the clear: once it is known to be right, it is
    // stored hashed instead. Should that fail, the plain file stays and still works.
    if (verified && stored.kind == StoredPassword::Kind::Plain) WriteStoredPassword(files, typed);
    WipeString(typed);
    if (verified) return true;
    if (ui.Ask(Buttons::RetryCancel, Cp936(password_texts::kWrongPassword)) == Answer::Cancel) return false;
  }
  return false;
}

}  // namespace

bool PassLoginGate(FileAccess& files, UserInterface& ui, const AskForPassword& askForPassword) {
  StoredPassword stored = ReadStoredPassword(files);
  if (stored.kind == StoredPassword::Kind::None) return true;
  bool verified = AttemptsSucceed(files, ui, askForPassword, stored);
  WipeString(stored.text);
  if (!verified) ui.Notice(Cp936(password_texts::kNotVerified));
  return verified;
}

}  // namespace folvane
