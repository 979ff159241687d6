/*
 * Tests the Data/Pass reader, VerifyPassword and WriteStoredPassword against MemoryFiles, an
 * in-memory FileAccess whose failCreate, failWrite, failReplace and failRead lists make chosen
 * operations fail. Reads cover the plain layout, the hashed layout with its exact bytes, every
 * form that means no password, and damaged contents, which must never match any text. The writing
 * tests check that each write has a fresh salt and that any failed step leaves the old file, or
 * its absence, as it was.
 */
#include "password/stored_password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "password/password_fixtures.h"
#include "system/codepage.h"
#include "tests/support/memory_files.h"

namespace folvane {
namespace {

using Kind = StoredPassword::Kind;
using namespace std::literals;

StoredPassword Read(const std::optional<std::string>& contents) {
  MemoryFiles files;
  // With nullopt there is no file at all; an empty string is a file with zero bytes. Both must
  // read as no password.
  if (contents) files.files[kPasswordFile] = *contents;
  return ReadStoredPassword(files);
}

TEST(StoredPassword, ReadsThePlainLayoutByteForByte) {
  const std::string secret = Cp936("Ab 密码");
  // "Ab " is three bytes and each of the two double-byte characters is two, so the count 7 in the
  // record covers exactly the secret.
  ASSERT_EQ(secret.size(), 7u);
  StoredPassword stored = Read("\x07\x00\x00\x00"s + secret);
  EXPECT_EQ(stored.kind, Kind::Plain);
  EXPECT_EQ(stored.text, secret);

  // The text ends at its count or at its first zero byte; what follows is not read.
  EXPECT_EQ(Read("\x05\x00\x00\x00"
                 "ab\0cdXYZ"s)
                .text,
            "ab");
  // A count of 3 takes only "abc"; the rest is never read.
  EXPECT_EQ(Read("\x03\x00\x00\x00"
                 "abcdef"s)
                .text,
            "abc");
  // The longest count that the reader accepts.
  StoredPassword longest = Read("\xFF\x00\x00\x00"s + std::string(255, 'x'));
  // 255 is the largest count accepted; a count of 256 is damaged, as checked below.
  EXPECT_EQ(longest.kind, Kind::Plain);
  EXPECT_EQ(longest.text.size(), 255u);
}

TEST(StoredPassword, HashedLayoutHasItsGoldenBytes) {
  StoredPassword hashed;
  hashed.kind = Kind::Hashed;
  // Salt bytes 0 to 15 and key bytes 0x20 to 0x3F all differ, so any misplaced field offset
  // changes the output.
  hashed.iterations = 600000;
  for (std::size_t i = 0; i < 16; ++i) hashed.salt[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < 32; ++i) hashed.key[i] = static_cast<std::uint8_t>(0x20 + i);
  std::string golden =
      "\xFF\xFF\xFF\xFF"
      "\xC0\x27\x09\x00"s;  // marker, 600000 little-endian
  for (int i = 0; i < 16; ++i) golden.push_back(static_cast<char>(i));
  for (int i = 0; i < 32; ++i) golden.push_back(static_cast<char>(0x20 + i));

  EXPECT_EQ(EncodeHashedPassword(hashed), golden);
  // The decoder reads fixed offsets, so bytes past 56 have no effect.
  for (const std::string& contents : {golden, golden + "trailing bytes are not read"}) {
    StoredPassword read = Read(contents);
    EXPECT_EQ(read.kind, Kind::Hashed);
    EXPECT_EQ(read.iterations, 600000u);
    EXPECT_EQ(read.salt, hashed.salt);
    EXPECT_EQ(read.key, hashed.key);
  }
}

TEST(StoredPassword, NoFileAnEmptyFileOrAnEmptyTextMeanNoPassword) {
  // The cases are no file, an empty file, a zero count, a zero count followed by junk, and a count
  // of 4 whose first text byte is zero, which cuts the text to empty.
  for (const std::optional<std::string>& contents :
       std::vector<std::optional<std::string>>{std::nullopt, ""s, "\x00\x00\x00\x00"s, "\x00\x00\x00\x00junk"s,
                                               "\x04\x00\x00\x00\x00"
                                               "abc"s}) {
    StoredPassword stored = Read(contents);
    EXPECT_EQ(stored.kind, Kind::None) << (contents ? contents->size() : 99);
    EXPECT_TRUE(VerifyPassword(stored, ""));
    EXPECT_FALSE(VerifyPassword(stored, "a"));
    // A single space must fail, so no trimming makes it empty.
    EXPECT_FALSE(VerifyPassword(stored, " "));
  }
}

// A damaged file never silently removes the protection: no text opens it, not even
// the empty one that would pass with no password set.
TEST(StoredPassword, DamagedFilesMatchNoText) {
  const std::string hashed = HashedRecord("secret");
  struct Case {
    const char* what;
    std::string contents;
  };
  // 0x00 0x01 is a count of 256; 0xFFFFFFFE is not the marker and is far above 255; 10 is more
  // than the six bytes present; the marker alone and a 55-byte record are short of 56 bytes; the
  // last case is a full 56-byte record whose rounds field is 0.
  const std::vector<Case> cases = {
      {"one byte", "\x05"s},
      {"two bytes", "\x05\x00"s},
      {"three bytes", "\xFF\xFF\xFF"s},
      {"count above 255", "\x00\x01\x00\x00"s + std::string(256, 'a')},
      {"huge count",
       "\xFE\xFF\xFF\xFF"
       "abc"s},
      {"count above the bytes present",
       "\x0A\x00\x00\x00"
       "secret"s},
      {"count with no text at all", "\x01\x00\x00\x00"s},
      {"marker alone", "\xFF\xFF\xFF\xFF"s},
      {"hashed record one byte short", hashed.substr(0, 55)},
      {"hashed record without its key", hashed.substr(0, 24)},
      {"zero rounds", "\xFF\xFF\xFF\xFF\x00\x00\x00\x00"s + std::string(48, '\x11')},
  };
  for (const Case& c : cases) {
    StoredPassword stored = Read(c.contents);
    EXPECT_EQ(stored.kind, Kind::Damaged) << c.what;
    // The file's own bytes are tried as a password too.
    for (std::string_view typed : {""sv, "a"sv, "secret"sv, std::string_view(c.contents)}) {
      EXPECT_FALSE(VerifyPassword(stored, typed)) << c.what;
    }
  }
}

TEST(StoredPassword, AFileThatOpensButCannotBeReadIsDamaged) {
  MemoryFiles files;
  files.files[kPasswordFile] = PlainRecord("secret");
  // Opening succeeds but reading fails, which must give Damaged rather than None.
  files.failRead = {kPasswordFile};
  EXPECT_EQ(ReadStoredPassword(files).kind, Kind::Damaged);
}

TEST(VerifyPassword, PlainTextPassesOnlyWithExactlyItsBytes) {
  const std::string secret = Cp936("Secret密码");
  StoredPassword stored = Read(PlainRecord(secret));
  ASSERT_EQ(stored.kind, Kind::Plain);
  EXPECT_TRUE(VerifyPassword(stored, secret));
  for (const std::string& typed :
       {Cp936("secret密码"), Cp936("SECRET密码"), secret + " ", " " + secret, secret.substr(0, secret.size() - 2),
        secret.substr(0, secret.size() - 1), std::string(), secret + secret}) {
    // Printed as UTF-8 so that the failing text is readable.
    EXPECT_FALSE(VerifyPassword(stored, typed)) << Utf8FromCp936(typed);
  }
}

// The record below was made with one round; the program writes many more. Taking the
// stored count is what lets old records keep working when the count written grows.
TEST(VerifyPassword, HashedRecordUsesTheStoredRoundsAndSalt) {
  // One round keeps the test fast, and the stored count of 1 must be the one used.
  StoredPassword stored = Read(HashedRecord("password", 1));
  ASSERT_EQ(stored.kind, Kind::Hashed);
  EXPECT_EQ(stored.iterations, 1u);
  EXPECT_TRUE(VerifyPassword(stored, "password"));
  for (std::string_view typed : {"Password"sv, "password "sv, "passwor"sv, ""sv}) {
    EXPECT_FALSE(VerifyPassword(stored, typed)) << typed;
  }
  // The salt and the key take part to their first and last byte.
  for (std::size_t offset : {8u, 23u, 24u, 55u}) {
    std::string record = HashedRecord("password", 1);
    record[offset] = static_cast<char>(record[offset] ^ 0x01);
    EXPECT_FALSE(VerifyPassword(Read(record), "password")) << offset;
  }
}

TEST(WriteStoredPassword, WritesTheHashedLayoutWithANewSaltEveryTime) {
  const std::string secret = Cp936("新密码 x");
  MemoryFiles files;
  files.files[kPasswordFile] = PlainRecord("older");
  ASSERT_TRUE(WriteStoredPassword(files, secret));
  const std::string first = files.files[kPasswordFile];
  ASSERT_TRUE(WriteStoredPassword(files, secret));
  const std::string second = files.files[kPasswordFile];

  for (const std::string& written : {first, second}) {
    ASSERT_EQ(written.size(), 56u);
    // No count is passed, so the record starts with the marker and the default 600000 rounds.
    EXPECT_EQ(written.substr(0, 8), "\xFF\xFF\xFF\xFF\xC0\x27\x09\x00"s);
  }
  // A new RandomBytes salt each time also makes the derived keys differ.
  EXPECT_NE(first.substr(8, 16), second.substr(8, 16)) << "salt";
  EXPECT_NE(first.substr(24, 32), second.substr(24, 32)) << "key";
  // The temporary file written beside Data/Pass must be gone after the replacement.
  EXPECT_EQ(files.files.size(), 1u) << "nothing is left beside Data/Pass";

  for (const std::string& written : {first, second}) {
    files.files[kPasswordFile] = written;
    StoredPassword stored = ReadStoredPassword(files);
    EXPECT_TRUE(VerifyPassword(stored, secret));
    EXPECT_FALSE(VerifyPassword(stored, "older"));
    // A secret short by its last byte must not match.
    EXPECT_FALSE(VerifyPassword(stored, secret.substr(0, secret.size() - 1)));
  }
}

// The new record is written beside the old file and put in its place in one step: a
// write that fails half-way never leaves a damaged Data/Pass.
TEST(WriteStoredPassword, AFailureAnywhereKeepsTheOldFile) {
  const std::string newFile = "Data/Pass.new";
  struct Case {
    const char* what;
    // A pointer to member that picks which MemoryFiles failure list receives the path.
    std::vector<std::string> MemoryFiles::*failing;
    std::string path;
  };
  const Case cases[] = {
      {"create", &MemoryFiles::failCreate, newFile},
      {"write", &MemoryFiles::failWrite, newFile},
      {"replace", &MemoryFiles::failReplace, kPasswordFile},
  };
  for (const Case& c : cases) {
    for (const std::optional<std::string>& old :
         {std::optional<std::string>(PlainRecord("older")), std::optional<std::string>()}) {
      MemoryFiles files;
      if (old) files.files[kPasswordFile] = *old;
      (files.*c.failing).push_back(c.path);
      EXPECT_FALSE(WriteStoredPassword(files, "secret", 1)) << c.what;
      // A failed write leaves no temporary file behind.
      EXPECT_EQ(files.files.count(newFile), 0u) << c.what;
      if (old) {
        EXPECT_EQ(files.files[kPasswordFile], *old) << c.what;
      } else {
        // With no old file, a failure must not create one.
        EXPECT_EQ(files.files.count(kPasswordFile), 0u) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace folvane
