/*
 * Implements random bytes, key derivation, memory wiping, SHA-256, AES-256-GCM and HMAC-SHA-256 on
 * libcrypto. Sizes are checked against int where libcrypto takes int, and failure is reported as
 * false or an empty optional. Sha256 and AesGcm each own one libcrypto context in a State behind
 * unique_ptr, reused across messages. AesGcm sends each message through StartMessage and
 * CipherBytes, then finishes and reads or checks the tag.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "system/crypto.h"

namespace folvane {

bool RandomBytes(std::span<std::uint8_t> bytes) {
  // RAND_bytes takes an int count, so more than INT_MAX bytes is refused; it returns 1 only on
  // success.
  if (bytes.size() > INT_MAX) return false;
  return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

// libcrypto counts in int: larger counts are refused rather than cut.
bool Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> key) {
  // Zero iterations is refused along with the int bounds.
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
  // ok is false if allocation or initialization failed, so later calls decline without touching a
  // null context.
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
  // The context is set up again whether or not this hash succeeded, so the same object can start a
  // new hash right away.
  state_->ok = EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
  if (!ok) return std::nullopt;
  return digest;
}

// One cipher context for the object's life, set up afresh for each message with the
// key kept here: the same object seals and opens, and no message's state leaks into the
// next.
struct AesGcm::State {
  AesKey key{};
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  ~State() {
    WipeMemory(key.data(), key.size());
    EVP_CIPHER_CTX_free(context);
  }
};

namespace {

// libcrypto counts in int: longer texts go through in several steps.
constexpr std::size_t kCipherStep = std::size_t{1} << 30;

bool StartMessage(EVP_CIPHER_CTX* context, const AesKey& key, const GcmNonce& nonce, int encrypt,
                  std::span<const std::uint8_t> additional) {
  // The first init picks the cipher without key or nonce, so that the nonce length can be set
  // before the nonce itself goes in.
  if (EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_CipherInit_ex(context, nullptr, nullptr, key.data(), nonce.data(), encrypt) != 1) {
    return false;
  }
  while (!additional.empty()) {
    const std::size_t step = std::min(additional.size(), kCipherStep);
    int length = 0;
    // With a null output, a GCM update takes the bytes as additional data to authenticate.
    if (EVP_CipherUpdate(context, nullptr, &length, additional.data(), static_cast<int>(step)) != 1) return false;
    additional = additional.subspan(step);
  }
  return true;
}

bool CipherBytes(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  while (!in.empty()) {
    const std::size_t step = std::min(in.size(), kCipherStep);
    int length = 0;
    if (EVP_CipherUpdate(context, out.data(), &length, in.data(), static_cast<int>(step)) != 1 ||
        static_cast<std::size_t>(length) != step) {
      return false;
    }
    in = in.subspan(step);
    out = out.subspan(step);
  }
  return true;
}

}  // namespace

AesGcm::AesGcm(const AesKey& key) : state_(std::make_unique<State>()) { state_->key = key; }
AesGcm::~AesGcm() = default;

// False only if allocating the cipher context failed.
bool AesGcm::ok() const { return state_->context != nullptr; }

bool AesGcm::Seal(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> plain,
                  std::span<std::uint8_t> cipher, GcmTag& tag) {
  if (!ok() || plain.size() != cipher.size()) return false;
  EVP_CIPHER_CTX* context = state_->context;
  std::uint8_t rest[EVP_MAX_BLOCK_LENGTH];  // GCM leaves nothing for the final step
  int length = 0;
  // The tag is read only after the final step.
  return StartMessage(context, state_->key, nonce, 1, additional) && CipherBytes(context, plain, cipher) &&
         EVP_CipherFinal_ex(context, rest, &length) == 1 && length == 0 &&
         EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) == 1;
}

bool AesGcm::Open(const GcmNonce& nonce, std::span<const std::uint8_t> additional, std::span<const std::uint8_t> cipher,
                  const GcmTag& tag, std::span<std::uint8_t> plain) {
  if (!ok() || plain.size() != cipher.size()) return false;
  EVP_CIPHER_CTX* context = state_->context;
  GcmTag expected = tag;  // the control call takes the tag as non-const
  std::uint8_t rest[EVP_MAX_BLOCK_LENGTH];
  int length = 0;
  // The expected tag must be set before the final step, which checks it and fails on a mismatch.
  const bool opened =
      StartMessage(context, state_->key, nonce, 0, additional) && CipherBytes(context, cipher, plain) &&
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()), expected.data()) == 1 &&
      EVP_CipherFinal_ex(context, rest, &length) == 1 && length == 0;
  // On any failure the output is wiped, so no unauthenticated plaintext is left for the caller.
  if (!opened) WipeMemory(plain.data(), plain.size());
  return opened;
}

std::optional<Sha256Digest> HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  // Only the key length goes in as int; HMAC takes the message length as size_t.
  if (key.size() > INT_MAX) return std::nullopt;
  // An empty key or message may come as a null pointer, which libcrypto does not take.
  static const std::uint8_t kNothing = 0;
  Sha256Digest digest{};
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.empty() ? &kNothing : key.data(), static_cast<int>(key.size()),
            message.empty() ? &kNothing : message.data(), message.size(), digest.data(), &length) ||
      length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace folvane
