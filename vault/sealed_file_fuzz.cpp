// The sealed file's reader against arbitrary bytes as the physical file: the header, then
// every chunk through reads of several sizes and offsets, beyond the end too. It must
// never read or allocate beyond the bytes present; a file it reads whole must give as
// many bytes as its size says. The same bytes are then sealed as contents and must come
// back unchanged, and must not come back at all once a bit of their sealed file flips.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/byte_file.h"
#include "tests/support/memory_files.h"
#include "vault/fuzz_keys.h"
#include "vault/sealed_file.h"

namespace {

using namespace folvane;

void ReadAsSealed(std::string_view bytes, const DataKeys& keys) {
  ByteFile header(bytes);
  FileResult<SealedHeader> read = ReadSealedHeader(header, keys);
  FileResult<std::unique_ptr<File>> opened = OpenSealed(std::make_unique<ByteFile>(bytes), keys);
  if (read.ok() != opened.ok()) std::abort();
  if (!opened.ok()) return;
  File& file = *opened.value();
  const std::uint64_t size = file.Size().value();
  if (size != read.value().plainSize) std::abort();
  const std::size_t piece = 1 + bytes.size() % 70000;
  std::vector<char> buffer(piece);
  std::uint64_t total = 0;
  for (;;) {
    FileResult<std::size_t> got = file.Read(total, buffer.data(), buffer.size());
    if (!got.ok()) {
      if (!IsSealedDamage(got.error())) std::abort();
      break;
    }
    if (got.value() > buffer.size()) std::abort();
    if (got.value() == 0) {
      if (total != size) std::abort();
      break;
    }
    total += got.value();
  }
  for (std::uint64_t offset : {std::uint64_t{0}, size / 2, size, size + 1, std::uint64_t{1} << 62}) {
    (void)file.Read(offset, buffer.data(), buffer.size());
  }
}

// The whole plain contents in reads of piece bytes; none when a read fails, which must
// then be for damage.
std::optional<std::string> ReadWhole(File& file, std::size_t piece) {
  std::string all;
  std::vector<char> buffer(piece);
  for (;;) {
    FileResult<std::size_t> got = file.Read(all.size(), buffer.data(), buffer.size());
    if (!got.ok()) {
      if (!IsSealedDamage(got.error())) std::abort();
      return std::nullopt;
    }
    if (got.value() == 0) return all;
    all.append(buffer.data(), got.value());
  }
}

std::uint32_t NumberAt(std::string_view bytes, std::size_t at) {
  std::uint32_t number = 0;
  for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i) {
    number = number << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return number;
}

// The bytes sealed as contents under a name cut from them, in writes of a size they
// choose, then read back in pieces of another size: the same bytes must come back. Then
// one bit of the sealed file, at a place the bytes choose, is flipped: every byte of a
// sealed file is authenticated, so the open or the reading must fail for damage.
void SealAndOpen(std::string_view plain, const DataKeys& keys) {
  MemoryFiles files;
  const std::string name(plain.substr(0, plain.size() % 40));
  std::unique_ptr<File> sealed = SealForWriting(std::move(files.CreateForWriting("f").value()), keys, name);
  const std::size_t piece = 1 + NumberAt(plain, 0) % 140000;
  for (std::size_t at = 0; at < plain.size(); at += piece) {
    const std::string_view part = plain.substr(at, piece);
    if (!sealed->Write(part.data(), part.size()).ok()) std::abort();
  }
  if (!sealed->Close().ok()) std::abort();
  std::string physical = files.files["f"];
  if (physical.size() != SealedSizeOf(name, plain.size())) std::abort();
  FileResult<std::unique_ptr<File>> opened = OpenSealed(std::make_unique<ByteFile>(physical), keys);
  if (!opened.ok()) std::abort();
  std::optional<std::string> back = ReadWhole(*opened.value(), 1 + NumberAt(plain, 4) % 140000);
  if (!back || *back != plain) std::abort();

  // Half of the flips go into the first 128 bytes, where the header's fields are.
  const std::size_t reach = NumberAt(plain, 12) & 0x100 ? physical.size() : std::min<std::size_t>(physical.size(), 128);
  physical[NumberAt(plain, 8) % reach] ^= static_cast<char>(1 << (NumberAt(plain, 12) % 8));
  FileResult<std::unique_ptr<File>> tampered = OpenSealed(std::make_unique<ByteFile>(physical), keys);
  if (!tampered.ok()) {
    if (!IsSealedDamage(tampered.error())) std::abort();
    return;
  }
  if (ReadWhole(*tampered.value(), 1 + NumberAt(plain, 16) % 140000)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DataKeys keys = FuzzKeys();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAsSealed(bytes, keys);
  SealAndOpen(bytes, keys);
  return 0;
}
