#pragma once

#include <array>
#include <cstdint>

#include "system/crypto.h"

// The secret of an encrypted archive: one random key for the contents of its files and
// one for the names they are kept under, made together when the archive is encrypted
// and kept on the disk only wrapped (vault/key_header.h). Whoever holds them holds the
// archive, so they are wiped as soon as their holder goes.
namespace folvane {

inline constexpr std::size_t kKeyIdSize = 16;
using KeyId = std::array<std::uint8_t, kKeyIdSize>;

struct DataKeys {
  // Which pair of keys this is: stored in the clear in every key header and in every
  // sealed file's header, so that a file sealed under other keys (a restored backup of
  // before a change of keys) is told from a damaged one.
  KeyId id{};
  AesKey content{};
  // The key of the HMAC that turns a file's name into the name it is kept under.
  AesKey names{};

  DataKeys() = default;
  DataKeys(const DataKeys&) = default;
  DataKeys& operator=(const DataKeys&) = default;
  ~DataKeys() { Wipe(); }
  void Wipe() {
    WipeMemory(content.data(), content.size());
    WipeMemory(names.data(), names.size());
  }
};

// A new pair from the system's random source; false when the source fails.
bool MakeDataKeys(DataKeys& keys);

}  // namespace folvane
