// Writes the seed corpus of sealed_file_fuzz into the folder given: whole sealed files
// under the fuzz keys around the chunk size, and the damaged shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/memory_files.h"
#include "vault/fuzz_keys.h"
#include "vault/sealed_file.h"

namespace {

// Seals size bytes of a fixed pattern (byte i is i * 31 + 7, cut to a char) under the fuzz keys
// and returns the physical file's bytes. It returns an empty string if the write or the Close
// fails.
std::string Sealed(std::string_view name, std::size_t size) {
  folvane::MemoryFiles files;
  std::unique_ptr<folvane::File> sealed =
      folvane::SealForWriting(std::move(files.CreateForWriting("f").value()), folvane::FuzzKeys(), name);
  std::string plain(size, '\0');
  for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 31 + 7);
  if (!sealed->Write(plain.data(), plain.size()).ok() || !sealed->Close().ok()) return {};
  return files.files["f"];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  // Ten bytes more than one chunk, so the file holds one full chunk and a short last one.
  const std::string two = Sealed("Data\\a.fvc", folvane::kSealedChunkSize + 10);
  std::string flipped = two;
  // One bit flipped at the middle of the file gives a damaged shape that the reader must refuse.
  flipped[flipped.size() / 2] ^= 0x10;
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"empty-file", Sealed("e", 0)},
      {"no-name", Sealed("", 5)},
      {"small", Sealed("Data\\\xCC\xF5\xC4\xBF.fvc", 300)},
      {"one-full-chunk", Sealed("n", folvane::kSealedChunkSize)},
      {"two-chunks", two},
      {"two-chunks-flipped", flipped},
      {"two-chunks-cut", two.substr(0, two.size() - 11)},
      {"header-only", two.substr(0, 70)},
      {"magic-only", "FVS1"},
  };
  for (const auto& [name, bytes] : seeds) {
    // Each seed becomes a file named after its label, inside the folder given.
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    // An empty seed can only come from a failed Sealed, so it stops the run with 1, just as a
    // failed write does.
    if (!out || bytes.empty()) return 1;
  }
  return 0;
}
