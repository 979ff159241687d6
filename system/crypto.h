#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The operating system's cryptography under the model: its random source, its key
// derivation, SHA-256, HMAC and AES-GCM. The program uses Windows CNG; native tests, fuzzers and benchmarks use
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

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Size>;

// SHA-256 (FIPS 180-4) of bytes given in pieces of any size, so that a file is hashed as
// it streams past. A platform that cannot hash says so at Finish, never with a wrong
// digest.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  void Update(std::string_view bytes);
  // The digest of everything given since the hasher was made or last finished; none when
  // the platform failed at any step. The hasher then starts again, empty.
  std::optional<Sha256Digest> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of bytes held whole.
std::optional<Sha256Digest> Sha256Of(std::string_view bytes);

// 64 small hexadecimal digits, as a digest is written in names and manifests.
std::string HexOfDigest(const Sha256Digest& digest);
// The digest of 64 hexadecimal digits in either letter case; none for anything else.
std::optional<Sha256Digest> DigestOfHex(std::string_view hex);

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;
using AesKey = std::array<std::uint8_t, kAesKeySize>;
using GcmNonce = std::array<std::uint8_t, kGcmNonceSize>;
using GcmTag = std::array<std::uint8_t, kGcmTagSize>;

// AES-256 in Galois/Counter Mode (NIST SP 800-38D) with one key for many messages: the
// platform's key object is made once, as a file is sealed chunk after chunk. Each
// message needs a nonce of its own under a key; callers take it from RandomBytes.
// Every step is false when the platform fails, and then its output must not be used.
class AesGcm {
 public:
  explicit AesGcm(const AesKey& key);
  ~AesGcm();
  AesGcm(const AesGcm&) = delete;
  AesGcm& operator=(const AesGcm&) = delete;

  // False when the platform could not take the key.
  bool ok() const;
  // Encrypts plain into cipher (the same size) and gives the tag that authenticates the
  // cipher text together with the additional data.
  bool Seal(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> plain,
            std::span<std::uint8_t> cipher, GcmTag& tag);
  // Decrypts cipher into plain (the same size) once the tag proves cipher and additional
  // data whole. On a wrong tag plain is wiped before the answer: some platforms write
  // the plain text before they check, and a caller must never see a forged chunk.
  bool Open(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> cipher,
            const GcmTag& tag, std::span<std::uint8_t> plain);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// HMAC-SHA-256 (RFC 2104) of message under key; none when the platform fails.
std::optional<Sha256Digest> HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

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
