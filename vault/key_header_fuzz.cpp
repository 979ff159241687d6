// The key header's reader against arbitrary bytes: DecodeKeyHeader takes them as they
// are, and again with their first 248 bytes under a checksum that matches, so that the
// fields behind the checksum and the unwrapping are reached too. Whatever follows those
// 248 bytes is typed as the password and as the recovery code. The stored round counts
// are cut down: the cost of a derivation proves nothing about the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/crypto.h"
#include "tests/support/memory_files.h"
#include "vault/key_header.h"

namespace {

constexpr std::size_t kChecksummed = 248;

// A decoded header has at least one round in each wrap; one and two stay as they are, so
// that the seeds (one round) unwrap.
std::uint32_t FewRounds(std::uint32_t stored) { return 1 + (stored - 1) % 2; }

void TryToUnwrap(folvane::KeyHeader header, std::string_view secret) {
  header.byPassword.iterations = FewRounds(header.byPassword.iterations);
  header.byRecoveryCode.iterations = FewRounds(header.byRecoveryCode.iterations);
  folvane::UnwrapWithPassword(header, secret);
  folvane::UnwrapWithRecoveryCode(header, secret);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<folvane::KeyHeader> header = folvane::DecodeKeyHeader(bytes);
  if (header) TryToUnwrap(*header, "");

  folvane::MemoryFiles files;
  files.files["Data/Key.fvk"] = std::string(bytes);
  files.files["Data/Key-2.fvk"] = std::string(bytes.substr(size / 2));
  folvane::ReadKeyHeaders(files, "Data");

  if (size < kChecksummed) return 0;
  std::string resealed(bytes.substr(0, kChecksummed));
  std::optional<folvane::Sha256Digest> checksum = folvane::Sha256Of(resealed);
  if (!checksum) return 0;
  resealed.append(reinterpret_cast<const char*>(checksum->data()), checksum->size());
  header = folvane::DecodeKeyHeader(resealed);
  if (header) TryToUnwrap(*header, bytes.substr(kChecksummed));
  return 0;
}
