#include <windows.h>

#include <bcrypt.h>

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

}  // namespace folvane
