#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The operating system's cryptography under the model: its random source and its key
// derivation. The program uses Windows CNG; native tests, fuzzers and benchmarks use
// OpenSSL's libcrypto. No cryptography of our own.
namespace folvane {

// Fills bytes from the operating system's cryptographic random source; false when the
// source fails, and then the bytes must not be used.
bool RandomBytes(std::span<std::uint8_t> bytes);

// PBKDF2 with HMAC-SHA-256 (RFC 8018) of password and salt, key.size() bytes of output.
// False when the platform cannot derive the key. PBKDF2 is defined for one iteration and
// more only, so 0 iterations always fail, on every platform alike.
bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> key);

// Overwrites memory that held a secret, in a way that the compiler does not drop as a
// dead store.
void WipeMemory(void* bytes, std::size_t size);

// Wipes a secret held in a string, its spare capacity included, and leaves it empty.
inline void WipeString(std::string& secret) {
  secret.resize(secret.capacity());
  WipeMemory(secret.data(), secret.size());
  secret.clear();
}

}  // namespace folvane
