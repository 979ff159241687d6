#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "system/crypto.h"

namespace folvane {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

bool RandomBytes(std::span<std::uint8_t> bytes) {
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
  while (state_->ok && !bytes.empty()) {
    const std::size_t step = std::min<std::size_t>(bytes.size(), ULONG_MAX);
    state_->ok = Succeeded(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(step), 0));
    bytes = bytes.subspan(step);
  }
}

std::optional<Sha256Digest> Sha256::Finish() {
  if (!state_->hash) return std::nullopt;
  Sha256Digest digest{};
  // Finishing also empties a hash whose update failed, so that it can start again.
  const bool finished = Succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  const bool ok = state_->ok && finished;
  state_->ok = finished;
  if (!ok) return std::nullopt;
  return digest;
}

}  // namespace folvane
