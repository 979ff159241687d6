/*
 * Changes the whole archive's encryption for the password dialog. Unless decrypting, it first
 * makes new keys and a recovery code that both wrap them, then converts Data once through the
 * vault, then makes the vault read the result: plain after Decrypt, unlocked with the new keys
 * otherwise. Each failure becomes a code page 936 message from that change's own text. The local
 * recovery code is wiped on every way out.
 */
#include "app/archive_encryption.h"

#include <utility>

#include "app/app_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/format.h"
#include "vault/conversion.h"
#include "vault/recovery_code.h"

namespace folvane {
namespace {

const char* FailureTextOf(EncryptionChange change) {
  switch (change) {
    case EncryptionChange::Encrypt: return app_texts::kEncryptionFailed;
    case EncryptionChange::ChangeKeys: return app_texts::kKeyChangeFailed;
    case EncryptionChange::Decrypt: return app_texts::kDecryptionFailed;
  }
  // A value outside the three enumerators gets the encryption text.
  return app_texts::kEncryptionFailed;
}

std::string Failure(EncryptionChange change, const std::string& what) {
  return Format(Cp936(FailureTextOf(change)).c_str(), what.c_str());
}

std::string PathAndReason(FileAccess& platform, const std::string& path, FileError error) {
  std::string reason = platform.ErrorMessage(error);
  // With no path, only the reason is shown; otherwise the path and the reason go on two lines.
  return path.empty() ? reason : path + "\r\n" + reason;
}

// New keys and a new code, both wrapping them; false when the system's random source
// or its cryptography fails.
bool MakeNewKeys(std::string_view password, std::uint32_t iterations, ConversionTarget& target,
                 std::string& recoveryCode) {
  target.kind = ConversionTarget::Kind::Encrypted;
  if (!MakeDataKeys(target.keys)) return false;
  std::optional<std::string> code = NewRecoveryCode();
  if (!code) return false;
  recoveryCode = std::move(*code);
  // The password and the recovery code each wrap the same keys into target.header.
  return WrapKeys(target.keys, password, recoveryCode, target.header, iterations);
}

}  // namespace

EncryptionOutcome::~EncryptionOutcome() { WipeString(recoveryCode); }

EncryptionOutcome ChangeArchiveEncryption(VaultFileAccess& vault, EncryptionChange change, std::string_view password,
                                          Progress& progress, std::uint32_t iterations) {
  EncryptionOutcome outcome;
  ConversionTarget target;
  std::string recoveryCode;
  // Decrypt makes no keys and no code, so it ignores password.
  if (change != EncryptionChange::Decrypt && !MakeNewKeys(password, iterations, target, recoveryCode)) {
    WipeString(recoveryCode);
    outcome.failure = Failure(change, Cp936(app_texts::kNoKeysMade));
    return outcome;
  }
  FileAccess& platform = vault.platform();
  // The vault reads the archive as it is: a plain one straight from the platform, an
  // encrypted one through its keys.
  ConversionResult converted = ConvertArchive(vault, platform, kDataFolder, target, progress);
  if (!converted.status.ok() || converted.cancelled) {
    WipeString(recoveryCode);
    outcome.failure = Failure(change, PathAndReason(platform, converted.failedPath, converted.status.error()));
    return outcome;
  }
  // Set before the unlock, so an unreadable new archive is still reported as converted.
  outcome.converted = true;
  if (change == EncryptionChange::Decrypt) {
    vault.BecomePlain();
    return outcome;
  }
  FileStatus unlocked = vault.Unlock(target.keys, progress);
  if (!unlocked.ok()) {
    WipeString(recoveryCode);
    outcome.failure =
        Format(Cp936(app_texts::kConvertedArchiveUnreadable).c_str(), platform.ErrorMessage(unlocked.error()).c_str());
    return outcome;
  }
  // Copied into the outcome only after a successful unlock; the outcome's destructor wipes it
  // again.
  outcome.recoveryCode = recoveryCode;
  WipeString(recoveryCode);
  outcome.keys = target.keys;
  return outcome;
}

}  // namespace folvane
