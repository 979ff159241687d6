// DecodeManifest against arbitrary bytes: it must never read beyond them, and whatever
// it takes for a manifest must be exactly what EncodeManifest writes for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/backup_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<folvane::Manifest> manifest = folvane::DecodeManifest(bytes);
  if (manifest && folvane::EncodeManifest(*manifest) != bytes) std::abort();
  return 0;
}
