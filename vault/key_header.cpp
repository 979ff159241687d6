/*
 * Encodes, decodes, writes and reads the 280-byte key header that holds an archive's two data keys
 * wrapped twice with AES-GCM, once under a key derived from the password and once under one
 * derived from the normalized recovery code. Each wrap authenticates the header's preamble plus a
 * role letter, and a SHA-256 checksum over everything before it is checked before any field is
 * parsed. The header is written under two file names, first then second; reading prefers the first
 * copy that decodes, falls back to the second, and reports damage only when a file exists but
 * neither decodes.
 */
#include "vault/key_header.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "system/byte_codec.h"
#include "system/crypto.h"
#include "system/file_writer.h"
#include "vault/recovery_code.h"

namespace folvane {
namespace {

constexpr std::string_view kMagic = "FVK1";
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kPbkdf2HmacSha256 = 1;
// Magic, version, derivation, two zero bytes, key id: the part every wrap authenticates.
constexpr std::size_t kPreambleSize = 4 + 1 + 1 + 2 + kKeyIdSize;
// Iteration count, 16-byte salt, nonce, the 64 wrapped bytes of both keys side by side, and the
// tag.
constexpr std::size_t kWrapSize = 4 + 16 + kGcmNonceSize + 64 + kGcmTagSize;
constexpr std::size_t kChecksummedSize = kPreambleSize + 2 * kWrapSize;
constexpr std::size_t kHeaderSize = kChecksummedSize + kSha256Size;
// 24 preamble bytes, two 112-byte wraps and a 32-byte checksum: 24 + 224 + 32 = 280, so a change
// to any size constant stops the build here.
static_assert(kHeaderSize == 280);

// Put into each wrap's additional data, so a password wrap cannot be opened as a recovery wrap.
constexpr char kPasswordRole = 'P';
constexpr char kRecoveryRole = 'R';

std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

template <std::size_t N>
void AppendArray(std::string& out, const std::array<std::uint8_t, N>& bytes) {
  out.append(BytesOf(bytes.data(), N));
}

// On a short input it returns false and leaves the array as it was.
template <std::size_t N>
bool ReadArray(ByteReader& reader, std::array<std::uint8_t, N>& bytes) {
  std::string_view field;
  if (!reader.ReadBytes(N, field)) return false;
  std::memcpy(bytes.data(), field.data(), N);
  return true;
}

// Always 24 bytes; DecodeKeyHeader demands exactly these values back, reserved zeros included.
std::string Preamble(const KeyId& keyId) {
  std::string bytes(kMagic);
  bytes.push_back(static_cast<char>(kVersion));
  bytes.push_back(static_cast<char>(kPbkdf2HmacSha256));
  bytes.append(2, '\0');
  AppendArray(bytes, keyId);
  return bytes;
}

// The additional data of a wrap: the header's preamble and which secret wraps, so that a
// wrap cannot be moved to the other place or into a header of other keys.
std::string AdditionalData(const KeyId& keyId, char role) {
  std::string bytes = Preamble(keyId);
  bytes.push_back(role);
  return bytes;
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

void AppendWrap(std::string& out, const KeyHeader::Wrap& wrap) {
  // The count comes first, as 4 little-endian bytes, then the fixed-size arrays.
  AppendLittleEndian(out, wrap.iterations, 4);
  AppendArray(out, wrap.salt);
  AppendArray(out, wrap.nonce);
  AppendArray(out, wrap.wrapped);
  AppendArray(out, wrap.tag);
}

// Fields are read in the order AppendWrap writes them, and the chain stops at the first short
// read.
bool ReadWrap(ByteReader& reader, KeyHeader::Wrap& wrap) {
  return reader.ReadU32(wrap.iterations) && ReadArray(reader, wrap.salt) && ReadArray(reader, wrap.nonce) &&
         ReadArray(reader, wrap.wrapped) && ReadArray(reader, wrap.tag);
}

// The two keys side by side, as a wrap holds them.
using KeyPair = std::array<std::uint8_t, 2 * kAesKeySize>;

// Seals both keys under a key derived from secret, with a new salt and nonce.
bool Wrap(const DataKeys& keys, std::string_view secret, std::uint32_t iterations, char role, KeyHeader::Wrap& wrap) {
  // Built locally so the caller's wrap is replaced only after sealing succeeds; on failure it
  // stays as it was, which keeps RewrapForPassword from destroying the old password wrap.
  KeyHeader::Wrap made;
  made.iterations = iterations;
  AesKey derived{};
  KeyPair plain{};
  std::copy(keys.content.begin(), keys.content.end(), plain.begin());
  std::copy(keys.names.begin(), keys.names.end(), plain.begin() + kAesKeySize);
  // A fresh salt and nonce for every wrap, so the two wraps of one header use different derived
  // keys.
  bool sealed =
      RandomBytes(made.salt) && RandomBytes(made.nonce) && Pbkdf2HmacSha256(secret, made.salt, iterations, derived);
  if (sealed) {
    AesGcm cipher(derived);
    sealed = cipher.ok() && cipher.Seal(made.nonce, Span(AdditionalData(keys.id, role)), plain, made.wrapped, made.tag);
  }
  // Wiped on every path, success or failure.
  WipeMemory(derived.data(), derived.size());
  WipeMemory(plain.data(), plain.size());
  if (sealed) wrap = made;
  return sealed;
}

// The id is taken from the header, and the additional data binds the wrap to that id, so a wrap
// copied into a header of other keys fails to open.
std::optional<DataKeys> Unwrap(const KeyHeader& header, const KeyHeader::Wrap& wrap, std::string_view secret,
                               char role) {
  AesKey derived{};
  KeyPair plain{};
  bool opened = Pbkdf2HmacSha256(secret, wrap.salt, wrap.iterations, derived);
  if (opened) {
    AesGcm cipher(derived);
    opened =
        cipher.ok() && cipher.Open(wrap.nonce, Span(AdditionalData(header.keyId, role)), wrap.wrapped, wrap.tag, plain);
  }
  WipeMemory(derived.data(), derived.size());
  std::optional<DataKeys> keys;
  if (opened) {
    keys.emplace();
    keys->id = header.keyId;
    std::copy(plain.begin(), plain.begin() + kAesKeySize, keys->content.begin());
    std::copy(plain.begin() + kAesKeySize, plain.end(), keys->names.begin());
  }
  WipeMemory(plain.data(), plain.size());
  return keys;
}

std::string PathIn(const std::string& folder, const char* name) { return folder + "/" + name; }

// bytes is kept only when the copy decoded, so comparing two copies' bytes compares whole headers
// only.
struct ReadCopy {
  bool present = false;
  std::string bytes;
  std::optional<KeyHeader> header;
};

// One byte more than a header is read, so that a longer file is told from a whole one.
ReadCopy ReadOneCopy(FileAccess& files, const std::string& path) {
  ReadCopy copy;
  if (!files.Exists(path)) return copy;
  copy.present = true;
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return copy;
  // 281 bytes: a 280-byte file fills 280 and then reads 0, while a longer one fills all 281 and
  // fails the size check in DecodeKeyHeader.
  std::string bytes(kHeaderSize + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // Reads at the offset already filled, so a short read continues where it stopped.
    FileResult<std::size_t> read = opened.value()->Read(filled, bytes.data() + filled, bytes.size() - filled);
    // A failed read leaves the copy present but without a header, which ReadKeyHeaders counts as
    // damaged when the other copy is not whole.
    if (!read.ok()) return copy;
    if (read.value() == 0) break;
    filled += read.value();
  }
  bytes.resize(filled);
  copy.header = DecodeKeyHeader(bytes);
  if (copy.header) copy.bytes = std::move(bytes);
  return copy;
}

}  // namespace

// Preamble, password wrap, recovery wrap, then the checksum over all of them: the layout
// DecodeKeyHeader expects.
std::string EncodeKeyHeader(const KeyHeader& header) {
  std::string bytes = Preamble(header.keyId);
  AppendWrap(bytes, header.byPassword);
  AppendWrap(bytes, header.byRecoveryCode);
  std::optional<Sha256Digest> checksum = Sha256Of(bytes);
  // A platform that cannot hash leaves the checksum zero: the copy then reads as damaged,
  // never as a header of other contents.
  if (checksum) {
    AppendArray(bytes, *checksum);
  } else {
    bytes.append(kSha256Size, '\0');
  }
  return bytes;
}

std::optional<KeyHeader> DecodeKeyHeader(std::string_view bytes) {
  // Size first, then the checksum over the first 248 bytes (280 - 32), all before any field is
  // parsed.
  if (bytes.size() != kHeaderSize) return std::nullopt;
  std::optional<Sha256Digest> checksum = Sha256Of(bytes.substr(0, kChecksummedSize));
  if (!checksum || bytes.substr(kChecksummedSize) != BytesOf(checksum->data(), checksum->size())) return std::nullopt;
  ByteReader reader(bytes);
  std::string_view magic, reserved;
  KeyHeader header;
  // Even under a matching checksum, magic, version, derivation and reserved bytes must be exactly
  // what Preamble writes.
  if (!reader.ReadBytes(kMagic.size(), magic) || magic != kMagic) return std::nullopt;
  std::string_view version, derivation;
  if (!reader.ReadBytes(1, version) || static_cast<std::uint8_t>(version[0]) != kVersion) return std::nullopt;
  if (!reader.ReadBytes(1, derivation) || static_cast<std::uint8_t>(derivation[0]) != kPbkdf2HmacSha256) {
    return std::nullopt;
  }
  if (!reader.ReadBytes(2, reserved) || reserved != std::string_view("\0\0", 2)) return std::nullopt;
  if (!ReadArray(reader, header.keyId) || !ReadWrap(reader, header.byPassword) ||
      !ReadWrap(reader, header.byRecoveryCode)) {
    return std::nullopt;
  }
  // PBKDF2 has no zero-round form: no sound writer stored one.
  if (header.byPassword.iterations == 0 || header.byRecoveryCode.iterations == 0) return std::nullopt;
  return header;
}

bool WrapKeys(const DataKeys& keys, std::string_view password, std::string_view recoveryCode, KeyHeader& header,
              std::uint32_t iterations) {
  // Normalized here as in UnwrapWithRecoveryCode, so wrapping and unwrapping derive from the same
  // form; a code that does not normalize fails the whole call.
  std::optional<std::string> code = NormalizeRecoveryCode(recoveryCode);
  if (!code) return false;
  KeyHeader made;
  made.keyId = keys.id;
  // Both wraps go into made first, so a failing recovery wrap leaves header untouched even after
  // the password wrap succeeded.
  bool wrapped = Wrap(keys, password, iterations, kPasswordRole, made.byPassword) &&
                 Wrap(keys, *code, iterations, kRecoveryRole, made.byRecoveryCode);
  // The normalized copy is wiped whether or not wrapping succeeded.
  WipeString(*code);
  if (wrapped) header = made;
  return wrapped;
}

// Keys of another id would leave a recovery wrap that no longer opens what the password
// opens: refused.
bool RewrapForPassword(const DataKeys& keys, std::string_view newPassword, KeyHeader& header,
                       std::uint32_t iterations) {
  if (keys.id != header.keyId) return false;
  // Only the password wrap changes, in memory; the id and recovery wrap stay, so the recovery code
  // still opens the same keys.
  return Wrap(keys, newPassword, iterations, kPasswordRole, header.byPassword);
}

std::optional<DataKeys> UnwrapWithPassword(const KeyHeader& header, std::string_view password) {
  return Unwrap(header, header.byPassword, password, kPasswordRole);
}

std::optional<DataKeys> UnwrapWithRecoveryCode(const KeyHeader& header, std::string_view recoveryCode) {
  std::optional<std::string> code = NormalizeRecoveryCode(recoveryCode);
  if (!code) return std::nullopt;
  std::optional<DataKeys> keys = Unwrap(header, header.byRecoveryCode, *code, kRecoveryRole);
  WipeString(*code);
  return keys;
}

// firstWhole says the first copy decoded, secondAlike that the second is byte-for-byte the same;
// when neither file exists the state keeps its default value.
StoredKeyHeader ReadKeyHeaders(FileAccess& files, const std::string& folder) {
  ReadCopy first = ReadOneCopy(files, PathIn(folder, kKeyHeaderName));
  ReadCopy second = ReadOneCopy(files, PathIn(folder, kSecondKeyHeaderName));
  StoredKeyHeader stored;
  if (first.header) {
    stored.state = StoredKeyHeader::State::Whole;
    stored.header = *first.header;
    stored.firstWhole = true;
    stored.secondAlike = second.header && second.bytes == first.bytes;
  } else if (second.header) {
    stored.state = StoredKeyHeader::State::Whole;
    stored.header = *second.header;
  } else if (first.present || second.present) {
    stored.state = StoredKeyHeader::State::Damaged;
  }
  return stored;
}

// The second copy is written only after the first succeeds, so a failure on the first leaves the
// second as it was for ReadKeyHeaders to fall back on.
FileStatus WriteKeyHeaders(FileAccess& files, const std::string& folder, const KeyHeader& header) {
  std::string bytes = EncodeKeyHeader(header);
  FileStatus first = WriteFileReplacing(files, PathIn(folder, kKeyHeaderName), bytes);
  if (!first.ok()) return first;
  return WriteFileReplacing(files, PathIn(folder, kSecondKeyHeaderName), bytes);
}

// Either file counts whether it decodes or not, so a folder whose header is damaged is still
// treated as encrypted, not plain.
bool IsEncryptedArchive(FileAccess& files, const std::string& folder) {
  return files.Exists(PathIn(folder, kKeyHeaderName)) || files.Exists(PathIn(folder, kSecondKeyHeaderName));
}

}  // namespace folvane
