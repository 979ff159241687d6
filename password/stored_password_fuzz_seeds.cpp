// Writes the seed corpus of stored_password_fuzz into the folder given: both layouts as
// they are written, and the damaged shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "password/stored_password.h"

namespace {

using namespace std::string_literals;

// Salt and key are fixed fills rather than derived, so each seed's bytes are the same on every run
// and the iterations field may take any value, even 0.
std::string Hashed(std::uint32_t iterations) {
  folvane::StoredPassword hashed;
  hashed.kind = folvane::StoredPassword::Kind::Hashed;
  hashed.iterations = iterations;
  hashed.salt.fill(0x5A);
  hashed.key.fill(0xC3);
  return folvane::EncodeHashedPassword(hashed);
}

}  // namespace

// Exits with 2 on a usage error and 1 when a seed cannot be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  // The damaged shapes include a count of 32 with five bytes present, a hashed record cut to 40 of
  // its 56 bytes, zero rounds, and three bytes, which is shorter than the count field.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"plain",
       "\x07\x00\x00\x00"
       "Ab \xC3\xDC\xC2\xEB"s},
      {"plain-zero-inside",
       "\x05\x00\x00\x00"
       "ab\0cd"s},
      {"plain-longest", "\xFF\x00\x00\x00"s + std::string(255, 'p')},
      {"plain-count-past-end",
       "\x20\x00\x00\x00"
       "short"s},
      {"no-password", "\x00\x00\x00\x00"s},
      {"hashed", Hashed(folvane::kPasswordIterations)},
      {"hashed-cut", Hashed(1).substr(0, 40)},
      {"hashed-zero-rounds", Hashed(0)},
      {"three-bytes", "\xFF\xFF\xFF"s},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    // A failed open also leaves the stream failed, so this check catches it as well as a failed
    // write.
    if (!out) return 1;
  }
  return 0;
}
