#include "password/archive_keys.h"

#include <utility>

#include "password/login_gate.h"
#include "password/password_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

constexpr int kAttempts = 5;

// What one showing of the login dialog came to.
struct Attempt {
  enum class Outcome {
    Opened,
    Failed,  // a wrong password or code: one of the attempts is used up
    Back,    // the code or the new password was cancelled: the login is shown again
    GaveUp,  // cancel after a wrong password
  } outcome;
  std::optional<DataKeys> keys;
};

// A first copy that was not whole, or copies that differ, are made whole and alike
// again. Should that fail, the copies stay as they were and the next login tries again.
void RepairCopies(FileAccess& files, const StoredKeyHeader& stored) {
  if (!stored.firstWhole || !stored.secondAlike) WriteKeyHeaders(files, kDataFolder, stored.header);
}

Attempt WithPassword(FileAccess& files, UserInterface& ui, const StoredKeyHeader& stored, std::string& typed) {
  std::optional<DataKeys> keys = UnwrapWithPassword(stored.header, typed);
  WipeString(typed);
  if (keys) {
    RepairCopies(files, stored);
    return {Attempt::Outcome::Opened, std::move(keys)};
  }
  if (ui.Ask(Buttons::RetryCancel, Cp936(password_texts::kWrongPassword)) == Answer::Cancel) {
    return {Attempt::Outcome::GaveUp, std::nullopt};
  }
  return {Attempt::Outcome::Failed, std::nullopt};
}

// The recovery code proves the owner; the new password is wrapped over the same keys and
// both copies are written. The archive opens even when that write fails: the code
// opened it, and opens it again next time.
Attempt WithRecoveryCode(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs, KeyHeader header) {
  std::optional<std::string> code = dialogs.recoveryCode();
  if (!code) return {Attempt::Outcome::Back, std::nullopt};
  std::optional<DataKeys> keys = UnwrapWithRecoveryCode(header, *code);
  WipeString(*code);
  if (!keys) {
    ui.Notice(Cp936(password_texts::kWrongRecoveryCode));
    return {Attempt::Outcome::Failed, std::nullopt};
  }
  std::optional<std::string> password = dialogs.newPassword();
  if (!password) return {Attempt::Outcome::Back, std::nullopt};
  bool saved = RewrapForPassword(*keys, *password, header) && WriteKeyHeaders(files, kDataFolder, header).ok();
  WipeString(*password);
  ui.Notice(Cp936(saved ? password_texts::kChanged : password_texts::kNewPasswordNotSaved));
  return {Attempt::Outcome::Opened, std::move(keys)};
}

std::optional<DataKeys> AttemptsSucceed(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs,
                                        const StoredKeyHeader& stored) {
  for (int failures = 0; failures < kAttempts;) {
    LoginAnswer answer = dialogs.login();
    Attempt attempt;
    if (answer.forgotten) {
      WipeString(answer.password);
      attempt = WithRecoveryCode(files, ui, dialogs, stored.header);
    } else {
      attempt = WithPassword(files, ui, stored, answer.password);
    }
    switch (attempt.outcome) {
      case Attempt::Outcome::Opened: return std::move(attempt.keys);
      case Attempt::Outcome::Failed: ++failures; break;
      case Attempt::Outcome::Back: break;
      case Attempt::Outcome::GaveUp: return std::nullopt;
    }
  }
  return std::nullopt;
}

// The header of the archive in the working directory, with the message of a damaged one.
std::optional<StoredKeyHeader> WholeHeader(FileAccess& files, UserInterface& ui, const char* damagedText) {
  StoredKeyHeader stored = ReadKeyHeaders(files, kDataFolder);
  if (stored.state != StoredKeyHeader::State::Whole) {
    ui.Notice(Cp936(damagedText));
    return std::nullopt;
  }
  return stored;
}

std::optional<DataKeys> Unlock(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs,
                               const std::optional<KeyId>& lockedKeyId) {
  files.SetWorkingDirectory(ProgramFolder());
  if (!IsEncryptedArchive(files, kDataFolder)) return std::nullopt;
  std::optional<StoredKeyHeader> stored = WholeHeader(files, ui, password_texts::kKeyHeaderDamaged);
  if (!stored) return std::nullopt;
  if (lockedKeyId && stored->header.keyId != *lockedKeyId) {
    ui.Notice(Cp936(password_texts::kOtherKeys));
    return std::nullopt;
  }
  return AttemptsSucceed(files, ui, dialogs, *stored);
}

// The keys behind the old password of an open archive, with the message of a refusal.
std::optional<DataKeys> KeysOfOldPassword(FileAccess& files, UserInterface& ui, std::string_view oldText,
                                          KeyHeader& header) {
  files.SetWorkingDirectory(ProgramFolder());
  std::optional<StoredKeyHeader> stored = WholeHeader(files, ui, password_texts::kKeyHeaderDamagedWhileOpen);
  if (!stored) return std::nullopt;
  std::optional<DataKeys> keys = UnwrapWithPassword(stored->header, oldText);
  if (!keys) ui.Notice(Cp936(password_texts::kWrongOldPassword));
  header = stored->header;
  return keys;
}

}  // namespace

LoginResult RunArchiveLogin(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs) {
  if (!IsEncryptedArchive(files, kDataFolder)) {
    bool passed = PassLoginGate(files, ui, [&dialogs] { return std::move(dialogs.login().password); });
    return {passed, std::nullopt};
  }
  std::optional<StoredKeyHeader> stored = WholeHeader(files, ui, password_texts::kKeyHeaderDamaged);
  if (!stored) return {};
  std::optional<DataKeys> keys = AttemptsSucceed(files, ui, dialogs, *stored);
  if (!keys) {
    ui.Notice(Cp936(password_texts::kNotVerified));
    return {};
  }
  return {true, std::move(keys)};
}

std::optional<DataKeys> UnlockAgain(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs) {
  return Unlock(files, ui, dialogs, std::nullopt);
}

std::optional<DataKeys> UnlockAgain(FileAccess& files, UserInterface& ui, const LoginDialogs& dialogs,
                                    const KeyId& lockedKeyId) {
  return Unlock(files, ui, dialogs, lockedKeyId);
}

bool ChangeArchivePassword(FileAccess& files, UserInterface& ui, std::string_view oldText, std::string_view newText,
                           std::string_view repeatedText) {
  KeyHeader header;
  std::optional<DataKeys> keys = KeysOfOldPassword(files, ui, oldText, header);
  if (!keys) return false;
  if (newText.empty()) {
    ui.Notice(Cp936(password_texts::kEmptyNewPassword));
    return false;
  }
  if (newText != repeatedText) {
    ui.Notice(Cp936(password_texts::kRepeatDiffers));
    return false;
  }
  if (!RewrapForPassword(*keys, newText, header) || !WriteKeyHeaders(files, kDataFolder, header).ok()) {
    ui.Notice(Cp936(password_texts::kChangeFailed));
    return false;
  }
  ui.Notice(Cp936(password_texts::kChanged));
  return true;
}

bool CheckArchivePassword(FileAccess& files, UserInterface& ui, std::string_view oldText) {
  KeyHeader header;
  return KeysOfOldPassword(files, ui, oldText, header).has_value();
}

}  // namespace folvane
