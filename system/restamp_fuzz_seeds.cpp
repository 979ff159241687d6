// Writes the seed corpus of restamp_fuzz into the folder given: headers of the three
// stamped data files with this machine's, another machine's and the zero stamp, and the
// short and foreign shapes a restamp meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "system/stamped_header.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  using folvane::EncodeStampedHeader;
  const std::string body(1000, 'b');
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"container-local", EncodeStampedHeader("DPG2", folvane::StampOfSerial("FUZZ-DISK")) + body},
      {"container-foreign", EncodeStampedHeader("DPG2", folvane::StampOfSerial("OTHER")) + body},
      {"address-book-zero", EncodeStampedHeader("ADR_", folvane::kZeroStamp) + body.substr(0, 4)},
      {"notebook-foreign", EncodeStampedHeader("EVE_", folvane::StampOfSerial("OTHER"))},
      {"cut-in-stamp", EncodeStampedHeader("EVE_", folvane::kZeroStamp).substr(0, 100)},
      {"other-format", "PK\x03\x04" + body},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
