#include "system/crypto.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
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

std::string HexOf(const std::optional<Sha256Digest>& digest) { return digest ? HexOfDigest(*digest) : "no digest"; }

TEST(Sha256, MatchesThePublishedVectors) {
  struct Vector {
    std::string message;
    std::string_view digest;
  };
  // FIPS 180-2, appendix B, and the digest of no bytes at all.
  const Vector vectors[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) EXPECT_EQ(HexOf(Sha256Of(v.message)), v.digest) << v.message.size();
}

// A file streams past in pieces of whatever size its reads give: every split of a
// message that crosses the 64-byte blocks gives the digest of the whole.
TEST(Sha256, GivesTheSameDigestForEverySplitOfTheBytes) {
  const std::string message =
      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
      "the quick brown fox jumps over the lazy dog, and then some more bytes";
  const std::string whole = HexOf(Sha256Of(message));
  Sha256 hasher;
  for (std::size_t first = 0; first <= message.size(); ++first) {
    for (std::size_t second = first; second <= message.size(); second += 7) {
      hasher.Update(std::string_view(message).substr(0, first));
      hasher.Update(std::string_view(message).substr(first, second - first));
      hasher.Update(std::string_view(message).substr(second));
      ASSERT_EQ(HexOf(hasher.Finish()), whole) << first << " " << second;
    }
  }
}

// Finishing starts the hasher again, so one hasher serves file after file.
TEST(Sha256, StartsAgainAfterEachFinish) {
  Sha256 hasher;
  hasher.Update("abc");
  EXPECT_EQ(HexOf(hasher.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(HexOf(hasher.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, HexadecimalDigitsRoundTripAndRefuseAnythingElse) {
  const std::string hex = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
  std::optional<Sha256Digest> digest = DigestOfHex(hex);
  ASSERT_TRUE(digest);
  EXPECT_EQ(HexOfDigest(*digest), hex);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(DigestOfHex(upper), digest);
  for (std::string bad : {hex.substr(1), hex + "0", hex.substr(0, 63) + "g", std::string(), hex.substr(0, 63) + " "}) {
    EXPECT_FALSE(DigestOfHex(bad)) << bad;
  }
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
