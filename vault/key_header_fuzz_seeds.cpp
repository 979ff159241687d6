// Writes the seed corpus of key_header_fuzz into the folder given: whole headers as
// they are written (one round each), their first 248 bytes followed by the right
// password or code, and the damaged shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "vault/key_header.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string code = "7K3M-QX9D-0123-4567-89AB-CDEF-GHJK";
  folvane::DataKeys keys;
  keys.id.fill(0x1D);
  keys.content.fill(0xC0);
  keys.names.fill(0x4E);
  folvane::KeyHeader header;
  if (!folvane::WrapKeys(keys, "secret", code, header, 1)) return 1;
  const std::string whole = folvane::EncodeKeyHeader(header);
  std::string flipped = whole;
  flipped[60] ^= 0x08;

  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"whole", whole},
      {"password-after-fields", whole.substr(0, 248) + "secret"},
      {"code-after-fields", whole.substr(0, 248) + code},
      {"code-typed-small-after-fields", whole.substr(0, 248) + "7k3m qx9d o123 4567 89ab cdef ghjk"},
      {"flipped", flipped},
      {"cut", whole.substr(0, 200)},
      {"one-more", whole + "!"},
      {"magic-only", "FVK1"},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
