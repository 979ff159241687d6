#include "system/crypto.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// Built into both test programs: natively it checks libcrypto, under Wine it checks CNG,
// against the same published vectors.
namespace folvane {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Pbkdf2HmacSha256, MatchesThePublishedVectors) {
  using namespace std::string_view_literals;
  struct Vector {
    std::string_view password;
    std::string_view salt;
    std::uint32_t iterations;
    std::string_view key;
  };
  // RFC 7914, section 11, and the SHA-256 counterparts of the RFC 6070 vectors
  // (embedded zero bytes, output shorter and longer than one 32-byte block).
  const Vector vectors[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {"pass\0word"sv, "sa\0lt"sv, 4096, "89b69d0516f829893c696226650a8687"},
      // An empty password still derives a key: the login checks typed texts of any length.
      {"", "salt", 1, "f135c27993baf98773c5cdb40a5706ce6a345cde61b000a67858650cd6a324d7"},
  };
  for (const Vector& v : vectors) {
    std::vector<std::uint8_t> key(v.key.size() / 2);
    ASSERT_TRUE(Pbkdf2HmacSha256(v.password, Bytes(v.salt), v.iterations, key)) << v.password;
    EXPECT_EQ(Hex(key), v.key) << v.password << " " << v.iterations;
  }
}

TEST(Pbkdf2HmacSha256, RefusesZeroIterations) {
  std::array<std::uint8_t, 32> key{};
  EXPECT_FALSE(Pbkdf2HmacSha256("password", Bytes("salt"), 0, key));
}

TEST(RandomBytes, GivesNewBytesOnEveryCall) {
  std::array<std::uint8_t, 16> first{};
  std::array<std::uint8_t, 16> second{};
  ASSERT_TRUE(RandomBytes(first));
  ASSERT_TRUE(RandomBytes(second));
  // Two equal 16-byte draws, or an untouched zero buffer, have a chance of 2^-128.
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<std::uint8_t, 16>{}));
}

TEST(WipeMemory, ZeroesEveryByte) {
  std::array<std::uint8_t, 40> secret;
  secret.fill(0xA5);
  WipeMemory(secret.data(), secret.size());
  EXPECT_EQ(secret, (std::array<std::uint8_t, 40>{}));
}

}  // namespace
}  // namespace folvane
