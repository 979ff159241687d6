#include "password/stored_password.h"

#include <memory>

#include "system/crypto.h"

namespace folvane {
namespace {

constexpr std::size_t kFieldSize = 4;
constexpr std::size_t kHashedSize = 56;
// A plain record's count never exceeds this, so the all-0xFF marker cannot be a count.
constexpr std::uint32_t kLongestPlainText = 255;
constexpr std::size_t kLongestRecord = kFieldSize + kLongestPlainText;
constexpr char kNewPasswordFile[] = "Data/Pass.new";

std::uint32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

void AppendLittleEndian32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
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

bool WriteWholeFile(FileAccess& files, const std::string& path, const std::string& bytes) {
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(path);
  if (!created.ok()) return false;
  File& file = *created.value();
  bool written = file.Write(bytes.data(), bytes.size()).ok() && file.Flush().ok();
  return file.Close().ok() && written;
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
  AppendLittleEndian32(bytes, hashed.iterations);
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
  if (!WriteWholeFile(files, kNewPasswordFile, EncodeHashedPassword(hashed)) ||
      !files.Replace(kNewPasswordFile, kPasswordFile).ok()) {
    files.Delete(kNewPasswordFile);
    return false;
  }
  return true;
}

}  // namespace folvane
