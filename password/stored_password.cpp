#include "password/stored_password.h"

#include <memory>

#include "system/byte_codec.h"
#include "system/crypto.h"
#include "system/file_writer.h"

namespace folvane {
namespace {

constexpr std::size_t kFieldSize = 4;
constexpr std::size_t kHashedSize = 56;
// A plain record's count never exceeds this, so the all-0xFF marker cannot be a count.
constexpr std::uint32_t kLongestPlainText = 255;
constexpr std::size_t kLongestRecord = kFieldSize + kLongestPlainText;

// The caller has checked that the four bytes are there.
std::uint32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  ByteReader(bytes).ReadU32(value);
  return value;
}

bool IsHashedMarker(std::string_view field) { return field == std::string_view("\xFF\xFF\xFF\xFF", kFieldSize); }

StoredPassword OfKind(StoredPassword::Kind kind) {
  StoredPassword stored;
  stored.kind = kind;
  return stored;
}

StoredPassword Damaged() { return OfKind(StoredPassword::Kind::Damaged); }

StoredPassword DecodeHashed(std::string_view bytes) {
  if (bytes.size() < kHashedSize) return Damaged();
  StoredPassword hashed = OfKind(StoredPassword::Kind::Hashed);
  hashed.iterations = LittleEndian32(bytes.substr(4, 4));
  // PBKDF2 has no zero-round form: such a record was never written by a sound writer.
  if (hashed.iterations == 0) return Damaged();
  bytes.copy(reinterpret_cast<char*>(hashed.salt.data()), hashed.salt.size(), 8);
  bytes.copy(reinterpret_cast<char*>(hashed.key.data()), hashed.key.size(), 24);
  return hashed;
}

StoredPassword DecodePlain(std::string_view bytes) {
  std::uint32_t count = LittleEndian32(bytes);
  if (count > kLongestPlainText || count > bytes.size() - kFieldSize) return Damaged();
  std::string_view text = bytes.substr(kFieldSize, count);
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return {};
  StoredPassword plain = OfKind(StoredPassword::Kind::Plain);
  plain.text = text;
  return plain;
}

// Accumulates every difference, so the time taken says nothing about where two equally
// long byte strings first differ.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < size; ++i) difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(reinterpret_cast<const std::uint8_t*>(a.data()),
                                           reinterpret_cast<const std::uint8_t*>(b.data()), a.size());
}

bool MatchesHash(const StoredPassword& hashed, std::string_view typed) {
  std::array<std::uint8_t, 32> key{};
  bool derived = Pbkdf2HmacSha256(typed, hashed.salt, hashed.iterations, key);
  bool same = derived && SameBytes(key.data(), hashed.key.data(), key.size());
  WipeMemory(key.data(), key.size());
  return same;
}

}  // namespace

StoredPassword DecodeStoredPassword(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() < kFieldSize) return Damaged();
  if (IsHashedMarker(bytes.substr(0, kFieldSize))) return DecodeHashed(bytes);
  return DecodePlain(bytes);
}

std::string EncodeHashedPassword(const StoredPassword& hashed) {
  std::string bytes(kFieldSize, '\xFF');
  AppendLittleEndian(bytes, hashed.iterations, 4);
  bytes.append(reinterpret_cast<const char*>(hashed.salt.data()), hashed.salt.size());
  bytes.append(reinterpret_cast<const char*>(hashed.key.data()), hashed.key.size());
  return bytes;
}

// Neither layout holds more than kLongestRecord bytes that matter; whatever follows is
// never read. A file that opens but cannot be read tells nothing, and is taken as damaged
// rather than as no password.
StoredPassword ReadStoredPassword(FileAccess& files) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(kPasswordFile, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return {};
  std::string bytes(kLongestRecord, '\0');
  FileResult<std::size_t> read = opened.value()->Read(0, bytes.data(), bytes.size());
  if (!read.ok()) return Damaged();
  bytes.resize(read.value());
  StoredPassword stored = DecodeStoredPassword(bytes);
  WipeString(bytes);
  return stored;
}

bool VerifyPassword(const StoredPassword& stored, std::string_view typed) {
  switch (stored.kind) {
    case StoredPassword::Kind::None: return typed.empty();
    case StoredPassword::Kind::Plain: return SameText(stored.text, typed);
    case StoredPassword::Kind::Hashed: return MatchesHash(stored, typed);
    case StoredPassword::Kind::Damaged: return false;
  }
  return false;
}

bool WriteStoredPassword(FileAccess& files, std::string_view text, std::uint32_t iterations) {
  StoredPassword hashed = OfKind(StoredPassword::Kind::Hashed);
  hashed.iterations = iterations;
  if (!RandomBytes(hashed.salt) || !Pbkdf2HmacSha256(text, hashed.salt, hashed.iterations, hashed.key)) return false;
  return WriteFileReplacing(files, kPasswordFile, EncodeHashedPassword(hashed)).ok();
}

}  // namespace folvane
