// The sealed file's reader against arbitrary bytes as the physical file: the header, then
// every chunk through reads of several sizes and offsets, beyond the end too. It must
// never read or allocate beyond the bytes present; a file it reads whole must give as
// many bytes as its size says. The same bytes are then sealed as contents and must come
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

void SealAndOpen(std::string_view plain, const DataKeys& keys) {
  MemoryFiles files;
  const std::string name(plain.substr(0, plain.size() % 40));
  std::unique_ptr<File> sealed = SealForWriting(std::move(files.CreateForWriting("f").value()), keys, name);
  const std::size_t piece = 1 + plain.size() % 9000;
  for (std::size_t at = 0; at < plain.size(); at += piece) {
    const std::string_view part = plain.substr(at, piece);
    if (!sealed->Write(part.data(), part.size()).ok()) std::abort();
  }
  if (!sealed->Close().ok()) std::abort();
  const std::string& physical = files.files["f"];
  if (physical.size() != SealedSizeOf(name, plain.size())) std::abort();
  FileResult<std::unique_ptr<File>> opened = OpenSealed(std::make_unique<ByteFile>(physical), keys);
  if (!opened.ok()) std::abort();
  std::string back(plain.size() + 1, '\0');
  FileResult<std::size_t> read = opened.value()->Read(0, back.data(), back.size());
  if (!read.ok() || read.value() != plain.size() || back.compare(0, plain.size(), plain) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DataKeys keys = FuzzKeys();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAsSealed(bytes, keys);
  SealAndOpen(bytes, keys);
  return 0;
}
