#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The contents of the vault's names index, inside its sealed file: a sequence number that
// tells the newer of the two copies, then every name of the archive's folder as the user's
// program last spelled it, relative to the folder ("Alpha.dpg", "History\Blobs\ab"). Byte
// by byte in docs/formats/vault.md, section "Names index".
namespace folvane {

struct NamesIndexEntry {
  enum class Kind : std::uint8_t { File = 0, Folder = 1 };
  Kind kind = Kind::File;
  std::string name;
  friend bool operator==(const NamesIndexEntry&, const NamesIndexEntry&) = default;
};

struct NamesIndex {
  std::uint64_t sequence = 0;
  std::vector<NamesIndexEntry> entries;
  friend bool operator==(const NamesIndex&, const NamesIndex&) = default;
};

// Names must be 1 to 65,535 bytes long.
std::string EncodeNamesIndex(const NamesIndex& index);
// None for bytes that are not a whole index: a cut entry, an unknown kind, an empty name
// or one holding a zero byte. Never reads beyond the bytes given.
std::optional<NamesIndex> DecodeNamesIndex(std::string_view bytes);

}  // namespace folvane
