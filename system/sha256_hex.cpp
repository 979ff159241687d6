/*
 * Converts SHA-256 digests to and from hex text and gives the Sha256 hasher string_view entry
 * points. HexOfDigest writes two lowercase digits per byte, high nibble first. DigestOfHex accepts
 * either case.
 */
#include "system/crypto.h"

namespace folvane {
namespace {

// Returns -1 for any character that is not a hex digit.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Sha256Digest> Sha256Of(std::string_view bytes) {
  Sha256 hasher;
  hasher.Update(bytes);
  return hasher.Finish();
}

void Sha256::Update(std::string_view bytes) {
  // The same bytes are viewed as unsigned; the span points into them.
  Update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string HexOfDigest(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::optional<Sha256Digest> DigestOfHex(std::string_view hex) {
  // Exactly two digits per byte; any other length, such as one with a "0x" prefix, is refused.
  if (hex.size() != 2 * kSha256Size) return std::nullopt;
  Sha256Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    int high = DigitValue(hex[2 * i]);
    int low = DigitValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, 'a' then 'F' give 10 << 4 | 15 = 0xAF.
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

}  // namespace folvane
