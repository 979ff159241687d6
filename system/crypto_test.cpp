#include "system/crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

template <typename Array>
Array ArrayOfHex(std::string_view hex) {
  Array array{};
  const std::vector<std::uint8_t> bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), array.begin());
  return array;
}

struct GcmVector {
  std::string_view name;
  std::string_view key;
  std::string_view nonce;
  std::string_view additional;
  std::string_view plain;
  std::string_view cipher;
  std::string_view tag;
};

// The 256-bit cases with 96-bit nonces of McGrew and Viega, "The Galois/Counter Mode of
// Operation", test cases 13 to 16: no text, one zero block, four blocks, and a cut last
// block with additional data.
constexpr std::string_view kGcmKey = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
constexpr std::string_view kGcmPlain =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
constexpr std::string_view kGcmCipher =
    "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
    "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad";
const GcmVector kGcmVectors[] = {
    {"13", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"15", kGcmKey, "cafebabefacedbaddecaf888", "", kGcmPlain, kGcmCipher, "b094dac5d93471bdec1a502270e3cc6c"},
    {"16", kGcmKey, "cafebabefacedbaddecaf888", "feedfacedeadbeeffeedfacedeadbeefabaddad2", kGcmPlain.substr(0, 120),
     kGcmCipher.substr(0, 120), "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcm, SealsAndOpensThePublishedVectors) {
  for (const GcmVector& v : kGcmVectors) {
    AesGcm gcm(ArrayOfHex<AesKey>(v.key));
    ASSERT_TRUE(gcm.ok());
    const GcmNonce nonce = ArrayOfHex<GcmNonce>(v.nonce);
    const std::vector<std::uint8_t> additional = FromHex(v.additional);
    const std::vector<std::uint8_t> plain = FromHex(v.plain);
    std::vector<std::uint8_t> cipher(plain.size(), 0xEE);
    GcmTag tag{};
    ASSERT_TRUE(gcm.Seal(nonce, additional, plain, cipher, tag)) << v.name;
    EXPECT_EQ(Hex(cipher), v.cipher) << v.name;
    EXPECT_EQ(Hex(tag), v.tag) << v.name;

    std::vector<std::uint8_t> opened(cipher.size(), 0xEE);
    ASSERT_TRUE(gcm.Open(nonce, additional, FromHex(v.cipher), ArrayOfHex<GcmTag>(v.tag), opened)) << v.name;
    EXPECT_EQ(Hex(opened), v.plain) << v.name;
  }
}

// Whatever part of a message is changed, the tag fails and the caller finds no byte of
// the decrypted text (under Wine the platform writes it before it checks).
TEST(AesGcm, RefusesAChangedMessageAndWipesWhatItDecrypted) {
  const GcmVector& v = kGcmVectors[3];
  AesGcm gcm(ArrayOfHex<AesKey>(v.key));
  ASSERT_TRUE(gcm.ok());
  struct Change {
    std::string_view what;
    std::size_t byte;  // the byte whose lowest bit flips, in the part named
  };
  const Change changes[] = {{"cipher", 0},      {"cipher", 59}, {"tag", 0},    {"tag", 15}, {"additional", 0},
                            {"additional", 19}, {"nonce", 0},   {"nonce", 11}, {"key", 31}};
  for (const Change& change : changes) {
    AesKey key = ArrayOfHex<AesKey>(v.key);
    GcmNonce nonce = ArrayOfHex<GcmNonce>(v.nonce);
    std::vector<std::uint8_t> additional = FromHex(v.additional);
    std::vector<std::uint8_t> cipher = FromHex(v.cipher);
    GcmTag tag = ArrayOfHex<GcmTag>(v.tag);
    std::uint8_t* target = change.what == "cipher"       ? &cipher[change.byte]
                           : change.what == "tag"        ? &tag[change.byte]
                           : change.what == "additional" ? &additional[change.byte]
                           : change.what == "nonce"      ? &nonce[change.byte]
                                                         : &key[change.byte];
    *target ^= 0x01;
    AesGcm opener(key);
    std::vector<std::uint8_t> plain(cipher.size(), 0xEE);
    EXPECT_FALSE(opener.Open(nonce, additional, cipher, tag, plain)) << change.what << " " << change.byte;
    EXPECT_EQ(plain, std::vector<std::uint8_t>(cipher.size(), 0)) << change.what << " " << change.byte;
  }
  // Additional data dropped altogether, and a cipher text cut by its last byte.
  std::vector<std::uint8_t> plain(60, 0xEE);
  EXPECT_FALSE(gcm.Open(ArrayOfHex<GcmNonce>(v.nonce), {}, FromHex(v.cipher), ArrayOfHex<GcmTag>(v.tag), plain));
  EXPECT_EQ(plain, std::vector<std::uint8_t>(60, 0));
  std::vector<std::uint8_t> cut = FromHex(v.cipher);
  cut.pop_back();
  std::vector<std::uint8_t> shorter(cut.size(), 0xEE);
  EXPECT_FALSE(gcm.Open(ArrayOfHex<GcmNonce>(v.nonce), FromHex(v.additional), cut, ArrayOfHex<GcmTag>(v.tag), shorter));
  EXPECT_EQ(shorter, std::vector<std::uint8_t>(cut.size(), 0));
}

TEST(AesGcm, RefusesOutputOfAnotherSize) {
  AesGcm gcm(AesKey{});
  const std::vector<std::uint8_t> plain(16, 1);
  std::vector<std::uint8_t> cipher(15);
  GcmTag tag{};
  EXPECT_FALSE(gcm.Seal(GcmNonce{}, {}, plain, cipher, tag));
  std::vector<std::uint8_t> opened(17, 0xEE);
  EXPECT_FALSE(gcm.Open(GcmNonce{}, {}, plain, tag, opened));
}

// A file is sealed chunk after chunk with one key object, opening and sealing mixed:
// no message may leave state behind for the next. Every message is checked against a
// fresh object, and a message authenticates empty too.
TEST(AesGcm, OneKeyServesManyMessagesOfEverySize) {
  AesKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  AesGcm gcm(key);
  ASSERT_TRUE(gcm.ok());
  for (std::size_t size : {0, 1, 15, 16, 17, 1000, 65536, 0, 3}) {
    for (int round = 0; round < 3; ++round) {
      GcmNonce nonce{};
      nonce[0] = static_cast<std::uint8_t>(size);
      nonce[11] = static_cast<std::uint8_t>(round);
      std::vector<std::uint8_t> plain(size);
      for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i + round);
      const std::vector<std::uint8_t> additional(static_cast<std::size_t>(round) * 13, 0x5A);
      std::vector<std::uint8_t> cipher(size);
      GcmTag tag{};
      ASSERT_TRUE(gcm.Seal(nonce, additional, plain, cipher, tag)) << size;
      if (size >= 16) {
        EXPECT_NE(cipher, plain) << size;
      }

      AesGcm fresh(key);
      std::vector<std::uint8_t> cipherOfFresh(size);
      GcmTag tagOfFresh{};
      ASSERT_TRUE(fresh.Seal(nonce, additional, plain, cipherOfFresh, tagOfFresh));
      EXPECT_EQ(cipherOfFresh, cipher) << size << " " << round;
      EXPECT_EQ(tagOfFresh, tag) << size << " " << round;

      std::vector<std::uint8_t> opened(size, 0xEE);
      ASSERT_TRUE(gcm.Open(nonce, additional, cipher, tag, opened)) << size << " " << round;
      EXPECT_EQ(opened, plain);
      // After a refused message, the next one still opens.
      GcmTag wrong = tag;
      wrong[3] ^= 0x80;
      EXPECT_FALSE(gcm.Open(nonce, additional, cipher, wrong, opened));
      ASSERT_TRUE(gcm.Open(nonce, additional, cipher, tag, opened));
      EXPECT_EQ(opened, plain);
    }
  }
}

TEST(HmacSha256, MatchesThePublishedVectors) {
  struct Vector {
    std::string name;
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> message;
    std::string_view mac;  // case 5 compares only the first 128 bits
  };
  std::vector<std::uint8_t> counting;
  for (std::uint8_t i = 1; i <= 25; ++i) counting.push_back(i);
  // RFC 4231, section 4: short and long keys (hashed first above the 64-byte block),
  // short and long messages.
  const Vector vectors[] = {
      {"1", std::vector<std::uint8_t>(20, 0x0b), Bytes("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2", Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", counting, std::vector<std::uint8_t>(50, 0xcd),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"5", std::vector<std::uint8_t>(20, 0x0c), Bytes("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
      {"6", std::vector<std::uint8_t>(131, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7", std::vector<std::uint8_t>(131, 0xaa),
       Bytes("This is a test using a larger than block-size key and a larger than block-size data. The key needs "
             "to be hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const Vector& v : vectors) {
    std::optional<Sha256Digest> mac = HmacSha256(v.key, v.message);
    ASSERT_TRUE(mac) << v.name;
    EXPECT_EQ(Hex(*mac).substr(0, v.mac.size()), v.mac) << v.name;
  }
}

// Names of files are hashed under the names key: an empty name still has a MAC, and the
// key matters.
TEST(HmacSha256, TakesAnEmptyMessageAndTellsKeysApart) {
  const std::vector<std::uint8_t> key(32, 0x11);
  std::optional<Sha256Digest> empty = HmacSha256(key, {});
  ASSERT_TRUE(empty);
  // HMAC-SHA-256 of no bytes under 32 bytes of 0x11, computed with Python's hmac module.
  EXPECT_EQ(Hex(*empty), "02c2cae45f82ce4b76cc75a18b9af0d67ec9b2eae1695d0480f3422533bb06d2");
  std::vector<std::uint8_t> otherKey = key;
  otherKey[31] ^= 1;
  EXPECT_NE(HmacSha256(otherKey, Bytes("Data\\a.fvc")), HmacSha256(key, Bytes("Data\\a.fvc")));
}

}  // namespace
}  // namespace folvane
