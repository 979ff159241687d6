/*
 * Implements the crypto functions over Windows CNG: random bytes, PBKDF2 with HMAC-SHA256, memory
 * wiping, a streaming SHA-256 hasher, AES-GCM sealing and opening, and a one-shot HMAC-SHA256. CNG
 * counts lengths in ULONG, so each entry point refuses, or splits into steps, any span longer than
 * ULONG_MAX before casting. Sha256 and AesGcm keep their CNG handles in a private State that is
 * released with the object. The AES-GCM and HMAC providers are opened once per process and shared.
 * Failure comes back as false or nullopt, never as an exception.
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "system/crypto.h"

namespace folvane {
namespace {

// NTSTATUS success and informational codes are non-negative; warnings and errors set the top bit,
// which makes them negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

bool RandomBytes(std::span<std::uint8_t> bytes) {
  // On 64-bit builds a span of 2^32 bytes would be cut to 0 by the cast, so it is refused rather
  // than left partly filled.
  if (bytes.size() > ULONG_MAX) return false;
  return Succeeded(
      BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> key) {
  if (iterations == 0 || password.size() > ULONG_MAX || salt.size() > ULONG_MAX || key.size() > ULONG_MAX) {
    return false;
  }
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return false;
  }
  // CNG takes the buffers as non-const although it only reads the password and salt.
  auto* passwordBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  auto* saltBytes = const_cast<PUCHAR>(salt.data());
  NTSTATUS status =
      BCryptDeriveKeyPBKDF2(hmac, passwordBytes, static_cast<ULONG>(password.size()), saltBytes,
                            static_cast<ULONG>(salt.size()), iterations, key.data(), static_cast<ULONG>(key.size()), 0);
  // The provider is opened for each call and closed whether the derivation succeeded or not.
  BCryptCloseAlgorithmProvider(hmac, 0);
  return Succeeded(status);
}

void WipeMemory(void* bytes, std::size_t size) { SecureZeroMemory(bytes, size); }

// One provider and one reusable hash object for the hasher's life: CNG starts the hash
// again after each finish. A failed step poisons it until Finish.
struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;
  // The && skips creating the hash when the provider did not open; the destructor closes only the
  // handles that were set.
  State() {
    ok = Succeeded(
             BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_HASH_REUSABLE_FLAG)) &&
         Succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG));
  }
  ~State() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

// CNG counts in ULONG: a larger piece goes in several steps.
void Sha256::Update(std::span<const std::uint8_t> bytes) {
  // Once a step fails, later updates do nothing. A 5 GiB span goes in as ULONG_MAX bytes and then
  // the remaining 1 GiB plus one byte.
  while (state_->ok && !bytes.empty()) {
    const std::size_t step = std::min<std::size_t>(bytes.size(), ULONG_MAX);
    state_->ok = Succeeded(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(step), 0));
    bytes = bytes.subspan(step);
  }
}

std::optional<Sha256Digest> Sha256::Finish() {
  // A null hash means the constructor failed, and there is nothing to finish or reset.
  if (!state_->hash) return std::nullopt;
  Sha256Digest digest{};
  // Finishing also empties a hash whose update failed, so that it can start again.
  const bool finished = Succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  // The result reports a failure from any earlier Update. The flag takes only this finish's
  // outcome, so the next message starts clean.
  const bool ok = state_->ok && finished;
  state_->ok = finished;
  if (!ok) return std::nullopt;
  return digest;
}

namespace {

// The providers are opened once and shared: CNG allows that across threads, and opening
// one costs far more than a chunk's encryption.
BCRYPT_ALG_HANDLE GcmProvider() {
  // Local static initialisation runs once, even across threads. A failed open is kept as a null
  // handle, so later calls return null without trying again.
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&opened, BCRYPT_AES_ALGORITHM, nullptr, 0))) return BCRYPT_ALG_HANDLE{};
    auto* mode = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM));
    // sizeof on the wide string literal counts its terminating zero, which the property's byte
    // length includes.
    if (!Succeeded(BCryptSetProperty(opened, BCRYPT_CHAINING_MODE, mode, sizeof(BCRYPT_CHAIN_MODE_GCM), 0))) {
      BCryptCloseAlgorithmProvider(opened, 0);
      return BCRYPT_ALG_HANDLE{};
    }
    return opened;
  }();
  return provider;
}

BCRYPT_ALG_HANDLE HmacProvider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!Succeeded(
            BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
      return BCRYPT_ALG_HANDLE{};
    }
    return opened;
  }();
  return provider;
}

// CNG reads through non-const pointers and may refuse a null one even for no bytes.
PUCHAR InputOf(std::span<const std::uint8_t> bytes) {
  // Static so that the pointer stays valid after return; for an empty span the length passed is 0,
  // so this byte is never read.
  static UCHAR nothing = 0;
  return bytes.empty() ? &nothing : const_cast<PUCHAR>(bytes.data());
}

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(const GcmNonce& nonce, std::span<const std::uint8_t> additional,
                                               GcmTag& tag) {
  // The info holds pointers to the nonce, additional data and tag, so all three must outlive the
  // encrypt or decrypt call.
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(nonce.data());
  info.cbNonce = static_cast<ULONG>(nonce.size());
  info.pbAuthData = additional.empty() ? nullptr : const_cast<PUCHAR>(additional.data());
  info.cbAuthData = static_cast<ULONG>(additional.size());
  info.pbTag = tag.data();
  info.cbTag = static_cast<ULONG>(tag.size());
  return info;
}

}  // namespace

// One key object for the object's life; the nonce, data and tag of each message travel
// in its own mode information, so no state is carried from one message to the next.
struct AesGcm::State {
  BCRYPT_KEY_HANDLE key = nullptr;
  ~State() {
    if (key) BCryptDestroyKey(key);
  }
};

AesGcm::AesGcm(const AesKey& key) : state_(std::make_unique<State>()) {
  BCRYPT_ALG_HANDLE provider = GcmProvider();
  if (!provider) return;
  // Copied because CNG takes a non-const buffer; the copy is wiped so the key does not linger in
  // this frame.
  AesKey secret = key;
  if (!Succeeded(BCryptGenerateSymmetricKey(provider, &state_->key, nullptr, 0, secret.data(),
                                            static_cast<ULONG>(secret.size()), 0))) {
    // Kept null so that ok() reports the failure and Seal and Open refuse.
    state_->key = nullptr;
  }
  WipeMemory(secret.data(), secret.size());
}
AesGcm::~AesGcm() = default;

bool AesGcm::ok() const { return state_->key != nullptr; }

bool AesGcm::Seal(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> plain,
                  std::span<std::uint8_t> cipher, GcmTag& tag) {
  // GCM ciphertext is exactly as long as the plaintext; the tag comes out through info.pbTag into
  // tag.
  if (!ok() || plain.size() != cipher.size() || plain.size() > ULONG_MAX || additional.size() > ULONG_MAX) return false;
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce, additional, tag);
  // Gives CNG a non-null output for an empty message.
  UCHAR nothing = 0;
  ULONG written = 0;
  const NTSTATUS status =
      BCryptEncrypt(state_->key, InputOf(plain), static_cast<ULONG>(plain.size()), &info, nullptr, 0,
                    cipher.empty() ? &nothing : cipher.data(), static_cast<ULONG>(cipher.size()), &written, 0);
  return Succeeded(status) && written == cipher.size();
}

bool AesGcm::Open(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> cipher,
                  const GcmTag& tag, std::span<std::uint8_t> plain) {
  // The output is wiped on early refusal too, so a caller never reads old bytes from plain as a
  // result.
  if (!ok() || plain.size() != cipher.size() || cipher.size() > ULONG_MAX || additional.size() > ULONG_MAX) {
    WipeMemory(plain.data(), plain.size());
    return false;
  }
  // Copied because the mode information needs a writable tag pointer, while the caller's tag is
  // const.
  GcmTag expected = tag;
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce, additional, expected);
  UCHAR nothing = 0;
  ULONG written = 0;
  const NTSTATUS status =
      BCryptDecrypt(state_->key, InputOf(cipher), static_cast<ULONG>(cipher.size()), &info, nullptr, 0,
                    plain.empty() ? &nothing : plain.data(), static_cast<ULONG>(plain.size()), &written, 0);
  // A tag that does not match makes the decrypt status fail.
  const bool opened = Succeeded(status) && written == plain.size();
  // Wine decrypts into plain before it compares the tag.
  if (!opened) WipeMemory(plain.data(), plain.size());
  return opened;
}

std::optional<Sha256Digest> HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  BCRYPT_ALG_HANDLE provider = HmacProvider();
  if (!provider || key.size() > ULONG_MAX) return std::nullopt;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The HMAC key is passed as the hash object's secret; InputOf lets an empty key through.
  if (!Succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, InputOf(key), static_cast<ULONG>(key.size()), 0))) {
    return std::nullopt;
  }
  bool ok = true;
  while (ok && !message.empty()) {
    const std::size_t step = std::min<std::size_t>(message.size(), ULONG_MAX);
    ok = Succeeded(BCryptHashData(hash, InputOf(message), static_cast<ULONG>(step), 0));
    message = message.subspan(step);
  }
  Sha256Digest digest{};
  // The finish is skipped once an update has failed; the hash is destroyed either way.
  ok = ok && Succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  BCryptDestroyHash(hash);
  if (!ok) return std::nullopt;
  return digest;
}

}  // namespace folvane
