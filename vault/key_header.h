#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_access.h"
#include "vault/data_keys.h"

// The key header of an encrypted archive: the data keys wrapped twice, once by a key
// derived from the password and once by a key derived from the recovery code, each with
// AES-256-GCM, and a SHA-256 of the whole that tells a damaged copy from a wrong
// password. It lives twice in the archive's folder, and every backup holds it. Byte by
// byte in docs/formats/vault.md.
namespace folvane {

// Beside the sealed files, in the clear (the names are the archive's own, not a user's).
inline constexpr char kKeyHeaderName[] = "Key.fvk";
inline constexpr char kSecondKeyHeaderName[] = "Key-2.fvk";

// PBKDF2-HMAC-SHA-256, the derivation CNG offers (also under Wine); the count is stored,
// so later headers may raise it.
inline constexpr std::uint32_t kKeyIterations = 600000;

struct KeyHeader {
  KeyId keyId{};
  struct Wrap {
    std::uint32_t iterations = 0;
    std::array<std::uint8_t, 16> salt{};
    GcmNonce nonce{};
    std::array<std::uint8_t, 64> wrapped{};  // content key, then names key
    GcmTag tag{};
  };
  Wrap byPassword;
  Wrap byRecoveryCode;
};

// The bytes of a header, and back; none for bytes that are not one whole header whose
// checksum matches. Never reads beyond the bytes given.
std::string EncodeKeyHeader(const KeyHeader& header);
std::optional<KeyHeader> DecodeKeyHeader(std::string_view bytes);

// Wraps keys under both secrets with new salts and nonces. False when the platform fails.
bool WrapKeys(const DataKeys& keys, std::string_view password, std::string_view recoveryCode, KeyHeader& header,
              std::uint32_t iterations = kKeyIterations);
// A new password over the same keys: only byPassword changes, so no sealed file is
// rewritten. The recovery code's wrap stays as it was.
bool RewrapForPassword(const DataKeys& keys, std::string_view newPassword, KeyHeader& header,
                       std::uint32_t iterations = kKeyIterations);
// The keys, when the secret is right; none for a wrong one.
std::optional<DataKeys> UnwrapWithPassword(const KeyHeader& header, std::string_view password);
// recoveryCode as typed: NormalizeRecoveryCode is applied first.
std::optional<DataKeys> UnwrapWithRecoveryCode(const KeyHeader& header, std::string_view recoveryCode);

// files are the platform's, beside the vault (which would read the header's names as
// plain paths inside the archive).
//
// The archive's header from folder ("Data"): the first copy whose checksum matches,
// else the second. Missing: no file of either name; Damaged: a file there, none whole.
struct StoredKeyHeader {
  enum class State { Missing, Whole, Damaged } state = State::Missing;
  KeyHeader header;
  bool firstWhole = false;  // false: read from the second copy; the first is rewritten
  // The second copy is whole and holds the first's very bytes. False after a write that
  // ended between the copies, or with the second damaged: the login writes both again.
  bool secondAlike = false;
};
StoredKeyHeader ReadKeyHeaders(FileAccess& files, const std::string& folder);
// Writes both copies, each through its own "<name>.new" and one-step replace, the
// first before the second: a failure at any step leaves at least one whole copy of the
// old header or of the new.
FileStatus WriteKeyHeaders(FileAccess& files, const std::string& folder, const KeyHeader& header);

// Whether folder holds an encrypted archive (either copy of the header is there).
bool IsEncryptedArchive(FileAccess& files, const std::string& folder);

}  // namespace folvane
