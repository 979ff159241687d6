/*
 * Turns a names index into bytes and back: an 8-byte sequence, then for each entry one kind byte
 * and a name behind a 16-bit length, with nothing between or after the entries.
 */
#include "vault/names_index.h"

#include "system/byte_codec.h"

namespace folvane {

std::string EncodeNamesIndex(const NamesIndex& index) {
  std::string out;
  AppendLittleEndian(out, index.sequence, 8);
  for (const NamesIndexEntry& entry : index.entries) {
    out.push_back(static_cast<char>(entry.kind));
    AppendLenString(out, entry.name);
  }
  return out;
}

// Takes entries until the bytes run out exactly; a cut entry fails one of the three reads, and
// that refuses the whole index.
std::optional<NamesIndex> DecodeNamesIndex(std::string_view bytes) {
  ByteReader reader(bytes);
  NamesIndex index;
  if (!reader.ReadU64(index.sequence)) return std::nullopt;
  while (reader.remaining() > 0) {
    std::string_view kind;
    std::uint16_t length = 0;
    std::string_view name;
    if (!reader.ReadBytes(1, kind) || !reader.ReadU16(length) || !reader.ReadBytes(length, name)) {
      return std::nullopt;
    }
    // kind holds exactly one byte once ReadBytes(1) has succeeded; any byte above Folder's value 1
    // is refused.
    const auto kindByte = static_cast<std::uint8_t>(kind[0]);
    if (kindByte > static_cast<std::uint8_t>(NamesIndexEntry::Kind::Folder)) return std::nullopt;
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    index.entries.push_back({static_cast<NamesIndexEntry::Kind>(kindByte), std::string(name)});
  }
  return index;
}

}  // namespace folvane
