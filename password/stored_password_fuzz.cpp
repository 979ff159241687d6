// ReadStoredPassword against arbitrary file contents: it must never read or allocate
// beyond the bytes present, and whatever it makes of them must be something that
// VerifyPassword can take.
#include <cstddef>
#include <cstdint>
#include <string>

#include "password/stored_password.h"
#include "tests/support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  folvane::MemoryFiles files;
  files.files[folvane::kPasswordFile] = std::string(reinterpret_cast<const char*>(data), size);
  folvane::StoredPassword stored = folvane::ReadStoredPassword(files);
  // A hashed record's stored rounds may be in the billions; deriving its key proves
  // nothing about the reader.
  if (stored.kind != folvane::StoredPassword::Kind::Hashed) {
    folvane::VerifyPassword(stored, "");
    folvane::VerifyPassword(stored, stored.text);
  }
  return 0;
}
