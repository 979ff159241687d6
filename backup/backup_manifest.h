#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/clock.h"
#include "system/crypto.h"
#include "system/file_access.h"

// The backup's manifest (docs/formats/backup.md): a text of lines, the last file of the
// ZIP, listing every data file with its size, SHA-256 and last-write time, the date of
// the backup, the version of the program that wrote it and what the address book and
// the notebook held.
namespace folvane {

inline constexpr char kManifestName[] = "manifest.txt";
// A manifest of 64 MiB lists about half a million files: far more than any archive.
inline constexpr std::uint64_t kLargestManifest = 64ull << 20;

struct ManifestFile {
  // Data-relative, parts joined by "/", code page 936.
  std::string name;
  std::uint64_t size = 0;
  Sha256Digest sha256{};
  FileTime writeTime = 0;
  friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

struct Manifest {
  LocalTime date;
  std::string programVersion;
  std::uint64_t contacts = 0;
  std::uint64_t events = 0;
  std::vector<ManifestFile> files;
};

std::string EncodeManifest(const Manifest& manifest);
// The manifest, or none when the bytes are not exactly of the form EncodeManifest
// writes: every line, field and number is checked, nothing is trusted to size memory.
std::optional<Manifest> DecodeManifest(std::string_view bytes);

}  // namespace folvane
