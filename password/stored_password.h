#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/file_access.h"

// The program's optional password, kept in Data/Pass. Two layouts exist: the plain one of
// older files (read only) and the salted hash that this program writes. The byte
// diagrams are in docs/formats/password.md.
namespace folvane {

inline constexpr char kPasswordFile[] = "Data/Pass";

// Every password field takes at most this many bytes of code page 936 text.
inline constexpr std::size_t kPasswordCapacity = 63;

// The PBKDF2-HMAC-SHA-256 rounds written into new records: the current recommendation
// for this hash. Readers take the count stored in the file, so it can grow later.
inline constexpr std::uint32_t kPasswordIterations = 600000;

struct StoredPassword {
  enum class Kind {
    None,    // no file, an empty file, or an empty plain text: no password is set
    Plain,   // text holds the password as an older program stored it
    Hashed,  // iterations, salt and key of the layout written now
    Damaged  // a file that holds no whole record of either layout; no text matches it
  };
  Kind kind = Kind::None;
  std::string text;
  std::uint32_t iterations = 0;
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> key{};
};

// What the leading bytes of Data/Pass hold. Never looks beyond the bytes given.
StoredPassword DecodeStoredPassword(std::string_view bytes);

// The 56 bytes of the hashed layout.
std::string EncodeHashedPassword(const StoredPassword& hashed);

// Reads Data/Pass relative to the working directory. A file that cannot be opened means
// no password.
StoredPassword ReadStoredPassword(FileAccess& files);

// True when typed is the password. With none set, only the empty text passes. Keys and
// texts are compared in a time that does not depend on where they differ.
bool VerifyPassword(const StoredPassword& stored, std::string_view typed);

// Writes the hashed layout of text, with a new random salt, beside Data/Pass and puts it
// in place in one step: on any failure the old file stays as it was. False on failure.
bool WriteStoredPassword(FileAccess& files, std::string_view text, std::uint32_t iterations = kPasswordIterations);

}  // namespace folvane
