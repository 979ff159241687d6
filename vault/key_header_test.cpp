/*
 * Checks the key header from its bytes up to its two files: the encoder places every field at a
 * fixed offset, and the decoder refuses any other length, a flipped bit or a field no writer
 * makes. WrapKeys, RewrapForPassword and the two unwraps must agree only for the right secret, the
 * wrap's own place and the header's key id. ReadKeyHeaders must pick the first whole copy and
 * report how the two copies stand. WriteKeyHeaders, run through FaultyFileAccess failing each
 * operation on each of its calls, must always leave a whole copy. Wraps use kFewRounds, except in
 * one test of the default count.
 */
#include "vault/key_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "system/byte_codec.h"
#include "system/crypto.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/memory_files.h"

namespace folvane {
namespace {

using namespace std::literals;

// Few rounds, so that the tests stay fast; the count is stored in each wrap.
constexpr std::uint32_t kFewRounds = 3;
// The tests also type this code in small letters, without dashes, with spaces, with O for 0 and
// with a line ending, and expect each form to unwrap alike.
const std::string kCode = "7K3M-QX9D-0123-4567-89AB-CDEF-GHJK";
// Paths as MemoryFiles keys them for the folder "Data": the folder, a slash, then the header's
// file name.
const std::string kFirst = "Data/Key.fvk";
const std::string kSecond = "Data/Key-2.fvk";

// Each seed gives other bytes in every key, so TestKeys(1) and TestKeys(2) differ in id, content
// and names; seed 1 gives id bytes 16, 17, 18…, content bytes 1, 4, 7… and names bytes 2, 9, 16…,
// with the casts wrapping past 255.
DataKeys TestKeys(std::uint8_t seed = 1) {
  DataKeys keys;
  for (std::size_t i = 0; i < keys.id.size(); ++i) keys.id[i] = static_cast<std::uint8_t>(seed * 16 + i);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(seed + 3 * i);
  for (std::size_t i = 0; i < keys.names.size(); ++i) keys.names[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
  return keys;
}

// ASSERT_TRUE returns from this helper only: a missing result skips the comparisons here, but the
// calling test goes on.
void ExpectSameKeys(const std::optional<DataKeys>& got, const DataKeys& want) {
  ASSERT_TRUE(got);
  EXPECT_EQ(got->id, want.id);
  EXPECT_EQ(got->content, want.content);
  EXPECT_EQ(got->names, want.names);
}

// EXPECT_TRUE rather than ASSERT_TRUE, because the helper returns a value; a failed wrap still
// fails the test and returns the header as WrapKeys left it.
KeyHeader Wrapped(const DataKeys& keys, std::string_view password = "secret") {
  KeyHeader header;
  EXPECT_TRUE(WrapKeys(keys, password, kCode, header, kFewRounds));
  return header;
}

// A header whose every field has bytes of its own, to see where each one lands.
KeyHeader Patterned() {
  KeyHeader header;
  // Counts up from first, so a byte that lands in the wrong place shows up as a broken run.
  auto fill = [](auto& bytes, std::uint8_t first) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  };
  fill(header.keyId, 0x10);
  // Four distinct bytes make a byte-order mistake visible: the layout test expects 44 33 22 11 at
  // offset 24, least significant first.
  header.byPassword.iterations = 0x11223344;
  fill(header.byPassword.salt, 0x20);
  fill(header.byPassword.nonce, 0x30);
  fill(header.byPassword.wrapped, 0x40);
  fill(header.byPassword.tag, 0x90);
  // The default count, expected at offset 136 in the same little-endian order.
  header.byRecoveryCode.iterations = 600000;
  fill(header.byRecoveryCode.salt, 0xA0);
  fill(header.byRecoveryCode.nonce, 0xB0);
  fill(header.byRecoveryCode.wrapped, 0xC0);
  fill(header.byRecoveryCode.tag, 0x01);
  return header;
}

// The raw bytes of a fixed array as a string, to compare with slices of an encoding.
template <std::size_t N>
std::string Bytes(const std::array<std::uint8_t, N>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), N);
}

// Keeps the 248 checksummed bytes and appends their 32-byte SHA-256, giving a 280-byte header
// whose checksum matches whatever was changed, so the decoder's field checks are the only thing
// that can refuse it.
std::string WithChecksum(std::string bytes) {
  bytes.resize(248);
  return bytes + Bytes(*Sha256Of(bytes));
}

// The offsets follow from the sizes: 8 bytes of magic, version, derivation and reserved bytes, 16
// of key id at 8, then two wraps of 112 bytes each (4 of rounds, 16 of salt, 12 of nonce, 64
// wrapped, 16 of tag), so the password wrap spans 24 to 136 and the recovery wrap 136 to 248.
TEST(KeyHeaderLayout, FieldsSitAtTheirOffsets) {
  const KeyHeader header = Patterned();
  const std::string bytes = EncodeKeyHeader(header);
  ASSERT_EQ(bytes.size(), 280u);
  EXPECT_EQ(bytes.substr(0, 8), "FVK1\x01\x01\x00\x00"s);
  EXPECT_EQ(bytes.substr(8, 16), Bytes(header.keyId));
  struct Field {
    std::size_t offset;
    std::string bytes;
  };
  const KeyHeader::Wrap& p = header.byPassword;
  const KeyHeader::Wrap& r = header.byRecoveryCode;
  const std::vector<Field> fields = {
      {24, "\x44\x33\x22\x11"s}, {28, Bytes(p.salt)},        {44, Bytes(p.nonce)}, {56, Bytes(p.wrapped)},
      {120, Bytes(p.tag)},       {136, "\xC0\x27\x09\x00"s}, {140, Bytes(r.salt)}, {156, Bytes(r.nonce)},
      {168, Bytes(r.wrapped)},   {232, Bytes(r.tag)},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(bytes.substr(field.offset, field.bytes.size()), field.bytes) << "at " << field.offset;
  }
  EXPECT_EQ(bytes.substr(248), Bytes(*Sha256Of(bytes.substr(0, 248))));

  // Encoding the decoded header must give the very same bytes, so no field is dropped or changed
  // on the way.
  std::optional<KeyHeader> decoded = DecodeKeyHeader(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(EncodeKeyHeader(*decoded), bytes);
}

// Every shorter cut, one byte more, and the low bit of each byte flipped in turn, the digest's
// bytes included.
TEST(KeyHeaderLayout, RefusesAnythingButOneWholeHeader) {
  const std::string whole = EncodeKeyHeader(Patterned());
  ASSERT_TRUE(DecodeKeyHeader(whole));
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(DecodeKeyHeader(whole.substr(0, size))) << "cut to " << size;
  }
  EXPECT_FALSE(DecodeKeyHeader(whole + "\0"s)) << "one byte more";
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    EXPECT_FALSE(DecodeKeyHeader(flipped)) << "bit flipped at " << at;
  }
  // Fields that no writer of this version makes, under a checksum that matches them.
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  };
  // The cases require magic in exact capitals, version 1, derivation 1, zero reserved bytes and at
  // least one round in each wrap.
  const std::vector<Case> cases = {
      {"magic", 0, "FVK2"},
      {"small letters in the magic", 0, "fvk1"},
      {"version 2", 4, "\x02"},
      {"version 0", 4, "\x00"s},
      {"another derivation", 5, "\x02"},
      {"reserved bytes", 6, "\x00\x01"s},
      {"no rounds for the password", 24, "\x00\x00\x00\x00"s},
      {"no rounds for the code", 136, "\x00\x00\x00\x00"s},
  };
  for (const Case& c : cases) {
    std::string changed = whole;
    // replace overwrites in place and keeps the length; WithChecksum then redoes the digest over
    // the changed bytes.
    changed.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_FALSE(DecodeKeyHeader(WithChecksum(changed))) << c.what;
  }
}

TEST(KeyHeaderWrap, PasswordAndCodeEachGiveTheKeys) {
  const DataKeys keys = TestKeys();
  // A password with bytes above 0x7F must round-trip like any other.
  const KeyHeader header = Wrapped(keys, "\xC3\xDC\xC2\xEB secret");
  EXPECT_EQ(header.keyId, keys.id);
  EXPECT_EQ(header.byPassword.iterations, kFewRounds);
  EXPECT_EQ(header.byRecoveryCode.iterations, kFewRounds);
  EXPECT_NE(header.byPassword.salt, header.byRecoveryCode.salt);
  // Neither wrap holds a key in the clear.
  const std::string bytes = EncodeKeyHeader(header);
  // The first 8 bytes of each key are enough to find a wrap that carried a key through
  // unencrypted.
  EXPECT_EQ(bytes.find(Bytes(keys.content).substr(0, 8)), std::string::npos);
  EXPECT_EQ(bytes.find(Bytes(keys.names).substr(0, 8)), std::string::npos);

  std::optional<KeyHeader> decoded = DecodeKeyHeader(bytes);
  ASSERT_TRUE(decoded);
  ExpectSameKeys(UnwrapWithPassword(*decoded, "\xC3\xDC\xC2\xEB secret"), keys);
  for (const std::string& typed :
       {kCode, "7k3mqx9d0123456789abcdefghjk"s, " 7K3M QX9D O123 4567 89AB CDEF GHJK\r\n"s}) {
    SCOPED_TRACE(typed);
    ExpectSameKeys(UnwrapWithRecoveryCode(*decoded, typed), keys);
  }
}

// Each wrong password is empty, or differs from "secret" by case, a trailing blank or a missing
// letter.
TEST(KeyHeaderWrap, WrongSecretsAndMovedWrapsOpenNothing) {
  const DataKeys keys = TestKeys();
  const KeyHeader header = Wrapped(keys);
  for (std::string_view wrong : {""sv, "Secret"sv, "secret "sv, "secre"sv}) {
    EXPECT_FALSE(UnwrapWithPassword(header, wrong)) << wrong;
  }
  // The code is not a password, nor the password a code.
  EXPECT_FALSE(UnwrapWithPassword(header, kCode));
  // The code without dashes, as normalization would make it, still must not open the password
  // wrap.
  EXPECT_FALSE(UnwrapWithPassword(header, "7K9GUO9R0528167408ZEQLCJYUHC"));
  for (std::string_view wrong : {"7K3M-QX9D-0123-4567-89AB-CDEF-GHJM"sv, "secret"sv, ""sv}) {
    EXPECT_FALSE(UnwrapWithRecoveryCode(header, wrong)) << wrong;
  }

  // Each wrap is bound to its place and to its header's key id.
  KeyHeader swapped = header;
  // After the swap each wrap sits in the other's place, so the secrets that would open it there
  // must fail: a wrap opens only in its own place.
  std::swap(swapped.byPassword, swapped.byRecoveryCode);
  EXPECT_FALSE(UnwrapWithPassword(swapped, "7K9GUO9R0528167408ZEQLCJYUHC"));
  EXPECT_FALSE(UnwrapWithRecoveryCode(swapped, "secret"));
  KeyHeader otherId = header;
  otherId.keyId[0] ^= 1;
  EXPECT_FALSE(UnwrapWithPassword(otherId, "secret"));
  EXPECT_FALSE(UnwrapWithRecoveryCode(otherId, kCode));
  KeyHeader otherSalt = header;
  // A changed salt or round count gives another derived key, so the password wrap no longer opens.
  otherSalt.byPassword.salt[5] ^= 1;
  EXPECT_FALSE(UnwrapWithPassword(otherSalt, "secret"));
  KeyHeader otherRounds = header;
  otherRounds.byPassword.iterations += 1;
  EXPECT_FALSE(UnwrapWithPassword(otherRounds, "secret"));
}

// A code of only two groups is refused, and the header keeps its patterned bytes.
TEST(KeyHeaderWrap, WrapRefusesACodeThatIsNotOne) {
  KeyHeader header = Patterned();
  const std::string before = EncodeKeyHeader(header);
  EXPECT_FALSE(WrapKeys(TestKeys(), "secret", "7K3M-QX9D", header, kFewRounds));
  EXPECT_EQ(EncodeKeyHeader(header), before) << "a refused wrap leaves the header as it was";
}

TEST(KeyHeaderWrap, NewPasswordChangesOnlyThePasswordWrap) {
  const DataKeys keys = TestKeys();
  const KeyHeader before = Wrapped(keys, "old");
  KeyHeader after = before;
  // kFewRounds + 1 shows that the rewrap stores the count it is given.
  ASSERT_TRUE(RewrapForPassword(keys, "new", after, kFewRounds + 1));

  const std::string oldBytes = EncodeKeyHeader(before);
  const std::string newBytes = EncodeKeyHeader(after);
  // Bytes 0 to 24 (magic through key id) and 136 to 248 (the recovery wrap) must be unchanged,
  // while the password wrap gets a fresh salt and nonce.
  EXPECT_EQ(newBytes.substr(0, 24), oldBytes.substr(0, 24)) << "magic to key id";
  EXPECT_EQ(newBytes.substr(136, 112), oldBytes.substr(136, 112)) << "the recovery wrap, byte for byte";
  EXPECT_EQ(after.byPassword.iterations, kFewRounds + 1);
  EXPECT_NE(after.byPassword.salt, before.byPassword.salt);
  EXPECT_NE(after.byPassword.nonce, before.byPassword.nonce);

  EXPECT_FALSE(UnwrapWithPassword(after, "old"));
  ExpectSameKeys(UnwrapWithPassword(after, "new"), keys);
  ExpectSameKeys(UnwrapWithRecoveryCode(after, kCode), keys);
}

TEST(KeyHeaderWrap, NewPasswordOverOtherKeysIsRefused) {
  KeyHeader header = Wrapped(TestKeys(1));
  const std::string before = EncodeKeyHeader(header);
  // Keys other than those the header holds must be refused, with the header left as it was.
  EXPECT_FALSE(RewrapForPassword(TestKeys(2), "new", header, kFewRounds));
  EXPECT_EQ(EncodeKeyHeader(header), before);
}

// The derivation the program uses, once.
TEST(KeyHeaderWrap, TheRealRoundCount) {
  const DataKeys keys = TestKeys();
  KeyHeader header;
  // No count given, so WrapKeys uses its default, kKeyIterations; the decode round trip shows that
  // 600000 survives encoding.
  ASSERT_TRUE(WrapKeys(keys, "secret", kCode, header));
  EXPECT_EQ(header.byPassword.iterations, 600000u);
  EXPECT_EQ(header.byRecoveryCode.iterations, 600000u);
  ExpectSameKeys(UnwrapWithPassword(*DecodeKeyHeader(EncodeKeyHeader(header)), "secret"), keys);
}

// A header written by the native build (libcrypto), one round each, for the password
// "secret" and kCode: both platforms open it alike, and later programs keep opening
// what was written before.
TEST(KeyHeaderWrap, AHeaderWrittenBeforeStillOpens) {
  const std::string hex =
      "46564b31010100001d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d010000004e531c251e804701d8001821"
      "d232a57a9f4dcd1f8c01fc340393019b68b9e4f2ec289af354300c367d1dcca5c98aa1fe4e30ecda"
      "8c3a1e3f9daefd711aa6f720a7b0e9ac99a3d0fec7b055f3df6c05032479e9980b668734107a6164"
      "21190dd4c2deff17fae342c732a946fc01000000b9f3ef2c770c8bdf092e6419628864ff115acc72"
      "7a69f24034ae3687cb40a6d0f09ce8eb89410a2e61231100db04a1b379425b7ff12ec5580e472f2c"
      "9025848998ef7f603502249a66abef9d1f0ad6a3fe660c9d207e34556cfca6371a07b7f8437c17f9"
      "aa6dacf9db244eaa3e2dfa959bf5b765b059e34bc961570c2570c74100d42fbf065f252eb92fe6eb";
  // Two hex digits per byte; the loop bound ignores an odd trailing digit.
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  std::optional<KeyHeader> header = DecodeKeyHeader(bytes);
  ASSERT_TRUE(header);
  // The keys the stored header was written over, one repeated byte per key.
  DataKeys keys;
  keys.id.fill(0x1D);
  keys.content.fill(0xC0);
  keys.names.fill(0x4E);
  ExpectSameKeys(UnwrapWithPassword(*header, "secret"), keys);
  ExpectSameKeys(UnwrapWithRecoveryCode(*header, kCode), keys);
  EXPECT_FALSE(UnwrapWithPassword(*header, "Secret"));
}

// Both headers wrap the same keys under different passwords, so they share a key id yet differ in
// their bytes; each test builds its own MemoryFiles.
class KeyHeaderFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    oldBytes = EncodeKeyHeader(Wrapped(TestKeys(), "old"));
    newHeader = Wrapped(TestKeys(), "new");
    newBytes = EncodeKeyHeader(newHeader);
  }

  std::string oldBytes, newBytes;
  KeyHeader newHeader;
};

TEST_F(KeyHeaderFilesTest, ReadsTheFirstWholeCopy) {
  std::string flipped = oldBytes;
  // Offset 100 lies inside the password wrap's wrapped keys, so the copy keeps its 280 bytes and
  // fails only the checksum.
  flipped[100] ^= 0x40;
  struct Case {
    const char* what;
    std::optional<std::string> first, second;
    StoredKeyHeader::State state;
    std::string read;  // the bytes of the copy taken
    bool firstWhole, secondAlike;
  };
  using State = StoredKeyHeader::State;
  // The first copy wins whenever it is whole; firstWhole is false when the second was taken, and
  // secondAlike is true only when both are whole and byte for byte equal.
  const std::vector<Case> cases = {
      {"both whole and alike", oldBytes, oldBytes, State::Whole, oldBytes, true, true},
      {"both whole, differing", newBytes, oldBytes, State::Whole, newBytes, true, false},
      {"second damaged", oldBytes, flipped, State::Whole, oldBytes, true, false},
      {"second missing", oldBytes, std::nullopt, State::Whole, oldBytes, true, false},
      {"first damaged", flipped, oldBytes, State::Whole, oldBytes, false, false},
      {"first cut", oldBytes.substr(0, 279), oldBytes, State::Whole, oldBytes, false, false},
      {"first empty", ""s, newBytes, State::Whole, newBytes, false, false},
      {"first too long", oldBytes + "x", newBytes, State::Whole, newBytes, false, false},
      {"first missing", std::nullopt, oldBytes, State::Whole, oldBytes, false, false},
      {"both damaged", flipped, oldBytes.substr(1), State::Damaged, "", false, false},
      {"one, damaged", std::nullopt, ""s, State::Damaged, "", false, false},
      {"neither", std::nullopt, std::nullopt, State::Missing, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    // An unrelated file in the folder shows that only the two header names count.
    files.files["Data/Other.fvs"] = oldBytes;
    if (c.first) files.files[kFirst] = *c.first;
    if (c.second) files.files[kSecond] = *c.second;

    StoredKeyHeader stored = ReadKeyHeaders(files, "Data");

    EXPECT_EQ(stored.state, c.state);
    if (c.state == State::Whole) {
      EXPECT_EQ(EncodeKeyHeader(stored.header), c.read);
    }
    EXPECT_EQ(stored.firstWhole, c.firstWhole);
    EXPECT_EQ(stored.secondAlike, c.secondAlike);
    // Any file under either name, even an empty or damaged one, makes the folder an encrypted
    // archive.
    EXPECT_EQ(IsEncryptedArchive(files, "Data"), c.state != State::Missing);
  }
}

// A read error on the first copy is handled like bad bytes: the second copy is taken.
TEST_F(KeyHeaderFilesTest, AFirstCopyThatCannotBeReadCountsAsDamaged) {
  MemoryFiles files;
  files.files[kFirst] = oldBytes;
  files.files[kSecond] = newBytes;
  files.failRead = {kFirst};
  StoredKeyHeader stored = ReadKeyHeaders(files, "Data");
  ASSERT_EQ(stored.state, StoredKeyHeader::State::Whole);
  EXPECT_FALSE(stored.firstWhole);
  EXPECT_EQ(EncodeKeyHeader(stored.header), newBytes);
}

// A damaged second copy is overwritten too; the count of two files shows that no ".new" file is
// left.
TEST_F(KeyHeaderFilesTest, WritesBothCopiesAlike) {
  MemoryFiles files;
  files.files[kFirst] = oldBytes;
  files.files[kSecond] = "damaged";
  ASSERT_TRUE(WriteKeyHeaders(files, "Data", newHeader).ok());
  EXPECT_EQ(files.files[kFirst], newBytes);
  EXPECT_EQ(files.files[kSecond], newBytes);
  EXPECT_EQ(files.files.size(), 2u) << "nothing left beside them";
}

// A failure at any step of either copy's write leaves a whole copy, old or new, that
// the reader finds, and no half-written file beside them.
TEST_F(KeyHeaderFilesTest, AFaultAtAnyStepLeavesAWholeCopy) {
  using Operation = FaultyFileAccess::Operation;
  // For each operation the first, second and later calls fail in turn, until n passes the number
  // of calls the write makes, so every step of both copies is struck once.
  for (Operation operation :
       {Operation::Create, Operation::Write, Operation::Flush, Operation::Close, Operation::Replace}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation) << ", call " << n);
      MemoryFiles memory;
      memory.files[kFirst] = oldBytes;
      memory.files[kSecond] = oldBytes;
      FaultyFileAccess files(memory);
      files.FailNth(operation, n);

      FileStatus written = WriteKeyHeaders(files, "Data", newHeader);

      // The nth call took place and so failed; otherwise the write ran out of calls before n, must
      // succeed, and ends the loop.
      bool struck = files.Calls() >= n;
      EXPECT_EQ(written.ok(), !struck);
      for (const std::string& path : {kFirst, kSecond}) {
        ASSERT_TRUE(memory.files.count(path)) << path;
        const std::string& bytes = memory.files[path];
        EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << path;
      }
      EXPECT_EQ(memory.files.size(), 2u);
      StoredKeyHeader stored = ReadKeyHeaders(memory, "Data");
      ASSERT_EQ(stored.state, StoredKeyHeader::State::Whole);
      const std::string read = EncodeKeyHeader(stored.header);
      // After a failure the reader takes the first copy, old or new, which the checks above show
      // to be whole.
      EXPECT_EQ(read, struck ? memory.files[kFirst] : newBytes);
      // The first copy is always written first: never a new second beside an old first.
      EXPECT_FALSE(memory.files[kFirst] == oldBytes && memory.files[kSecond] == newBytes);
      if (!struck) break;
    }
  }
}

}  // namespace
}  // namespace folvane
