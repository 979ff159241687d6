#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "system/crypto.h"

namespace folvane {

bool RandomBytes(std::span<std::uint8_t> bytes) {
  if (bytes.size() > INT_MAX) return false;
  return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

// libcrypto counts in int: larger counts are refused rather than cut.
bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> key) {
  if (iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX ||
      key.size() > INT_MAX) {
    return false;
  }
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                           static_cast<int>(key.size()), key.data()) == 1;
}

void WipeMemory(void* bytes, std::size_t size) { OPENSSL_cleanse(bytes, size); }

// One digest context for the hasher's life; a failed step poisons it until Finish.
struct Sha256::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
  if (!state_->ok || bytes.empty()) return;
  state_->ok = EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) == 1;
}

std::optional<Sha256Digest> Sha256::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  bool ok = state_->ok && EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 && length == digest.size();
  state_->ok = EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
  if (!ok) return std::nullopt;
  return digest;
}

}  // namespace folvane
