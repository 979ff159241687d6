#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/progress.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"
#include "vault/vault_file_access.h"

// What the password dialog's OK asks of the archive as a whole, after the dialog has
// checked and stored the password: a plain archive encrypted, an encrypted one sealed
// again under new keys (when the old password may have leaked), or decrypted back into
// the plain files. Each is one conversion of Data (vault/conversion.h) under the vault
// that the whole program reads through, which then reads the new archive.
namespace folvane {

enum class EncryptionChange { Encrypt, ChangeKeys, Decrypt };

struct EncryptionOutcome {
  // The new archive is in place (also when the vault could not read it: see failure).
  bool converted = false;
  // For Encrypt and ChangeKeys, once converted: the recovery code, which the user sees
  // once, and the keys the vault was unlocked with.
  std::string recoveryCode;
  std::optional<DataKeys> keys;
  // Why it did not work, code page 936, for the message: the path that failed and the
  // platform's reason. Empty on success.
  std::string failure;

  EncryptionOutcome() = default;
  EncryptionOutcome(EncryptionOutcome&&) = default;
  EncryptionOutcome& operator=(EncryptionOutcome&&) = default;
  ~EncryptionOutcome();
};

// The working directory is the program folder. password wraps the new keys (Encrypt,
// ChangeKeys; the caller wipes it); Decrypt needs none. Whatever fails, the archive
// is as it was: plain with its password file, or encrypted under its old keys.
EncryptionOutcome ChangeArchiveEncryption(VaultFileAccess& vault, EncryptionChange change, std::string_view password,
                                          Progress& progress, std::uint32_t iterations = kKeyIterations);

}  // namespace folvane
